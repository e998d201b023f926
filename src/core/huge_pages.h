// Huge pages for large buffers. Every 4 KiB page a process touches for the
// first time costs a page fault, and on virtual machines a fault costs tens
// of microseconds: a buffer of many megabytes filled at once spends most of
// its time in them. Backed by 2 MiB pages it costs a few faults instead.
#pragma once

#include <cstddef>

namespace wick {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size)
// with huge pages when they are first touched. Only advice: a range without
// a whole huge page, or a kernel that does not take it, changes nothing.
void advise_huge_pages(void* data, std::size_t size);

}  // namespace wick
