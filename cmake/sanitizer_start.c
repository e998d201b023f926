// Linked into every program of the sanitizer build (wick_sanitizer_start.cmake).
//
// At exit the leak check reads the whole of the program's zero-filled data,
// where the sanitizer runtime keeps two tables of about 4 MB each that stay
// nearly empty; the runtime writes a few hundred scattered pages of them
// while the program runs. In 4 KB pages that is a page fault for each page,
// some 2,000 per process, and a fault costs tens of microseconds on a virtual
// machine: as much time as the rest of a short command. In 2 MB pages it is a
// few faults. The runtime reads its default options before its first write
// to those tables, so the request for huge pages is made there; the options
// themselves stay with ASAN_OPTIONS.
#include <stdint.h>
#include <sys/mman.h>

extern char __bss_start[], _end[];

const char* __asan_default_options(void) {
  const uintptr_t huge_page = (uintptr_t)2 << 20;
  const uintptr_t begin = ((uintptr_t)__bss_start + huge_page - 1) & ~(huge_page - 1);
  const uintptr_t end = (uintptr_t)_end & ~(huge_page - 1);
  // Without huge pages (or with them switched off) the request fails and
  // nothing changes.
  if (end > begin) madvise((void*)begin, end - begin, MADV_HUGEPAGE);
  return "";
}
