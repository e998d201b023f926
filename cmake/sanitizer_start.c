// Linked into every program of the sanitizer build (wick_sanitizer_start.cmake).
//
// A sanitized process pays at start and exit for memory it barely uses, one
// page fault per 4 KB page, and a fault costs tens of microseconds on a
// virtual machine: more than the rest of a short command. The tests start
// the program and the test programs some three hundred times, so this file
// asks the kernel for that memory in fewer, cheaper steps. It changes no
// check and no option.
//
// - The zero-filled data holds two tables of the runtime of about 4 MB each
//   that stay nearly empty; the runtime writes a few hundred scattered pages
//   of them, and the leak check reads all of them at exit. Its whole-2 MB
//   part goes into huge pages. The runtime reads its default options before
//   its first write there, so that request is made then.
// - Registering the instrumented globals writes across the shadow of the
//   program's image (an eighth of its size, some 10 MB) page by page; that
//   shadow goes into huge pages too, once the runtime has mapped it and
//   before the globals are registered.
// - The leak check reads memory that was mapped and never touched: all of
//   the zero-filled data, and the header of every chunk the allocator has
//   carved. Mapping those pages in one call per mapping
//   (MADV_POPULATE_READ, to the shared zero page where nothing was written)
//   costs a fraction of a fault per page.
//
// The code runs before the runtime is ready and while it shuts down: it is
// compiled without the sanitizers and allocates nothing.
//
// It relies on the runtime's layout on x86-64 (sanitizer_layout.h), which
// newer releases of the runtime change; sanitizer_start_leak_test.c checks
// each assumption and fails when one no longer holds.
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "sanitizer_layout.h"

extern char __executable_start[], __bss_start[], _end[];

static const uintptr_t huge_page = (uintptr_t)2 << 20;

static uintptr_t round_down(uintptr_t value, uintptr_t unit) { return value & ~(unit - 1); }
static uintptr_t round_up(uintptr_t value, uintptr_t unit) { return round_down(value + unit - 1, unit); }

const char* __asan_default_options(void) {
  const uintptr_t begin = round_up((uintptr_t)__bss_start, huge_page);
  const uintptr_t end = round_down((uintptr_t)_end, huge_page);
  // Without huge pages (or with them switched off) the request fails and
  // nothing changes.
  if (end > begin) madvise((void*)begin, end - begin, MADV_HUGEPAGE);
  return "";
}

// What start() saw, for the test: 0 before it ran, then 1 when the kernel
// took its requests, else the errno of the first it refused (ENOMEM: the
// shadow is not where the layout puts it; EINVAL: a kernel without one of
// the requests).
int wick_sanitizer_start_result;

#if defined(__x86_64__) && defined(MADV_POPULATE_READ)
static void note(int result) {
  if (wick_sanitizer_start_result == 1 && result != 0) wick_sanitizer_start_result = errno;
}

static const uintptr_t small_page = 4096;
static const uintptr_t shadow_offset = WICK_ASAN_SHADOW_OFFSET;
static const uintptr_t heap_begin = WICK_ASAN_HEAP_BEGIN, heap_end = WICK_ASAN_HEAP_END;

static int populate(uintptr_t begin, uintptr_t end) {
  return end > begin ? madvise((void*)begin, end - begin, MADV_POPULATE_READ) : 0;
}

static uintptr_t parse_hex(const char** p, const char* end) {
  uintptr_t value = 0;
  for (; *p < end; ++*p) {
    const char c = **p;
    if (c >= '0' && c <= '9') {
      value = value * 16 + (uintptr_t)(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value = value * 16 + (uintptr_t)(c - 'a' + 10);
    } else {
      break;
    }
  }
  return value;
}

// One line of /proc/self/maps: "BEGIN-END PERMS ...". Maps the untouched
// pages of a readable and writable mapping of the allocator.
static void populate_heap_line(const char* line, const char* end) {
  const uintptr_t begin = parse_hex(&line, end);
  if (line == end || *line++ != '-') return;
  const uintptr_t finish = parse_hex(&line, end);
  if (end - line < 3 || line[0] != ' ' || line[1] != 'r' || line[2] != 'w') return;
  if (begin >= heap_begin && finish <= heap_end) populate(begin, finish);
}

// Runs at exit before the leak check, which registered its own handler
// earlier (handlers run last first).
static void populate_heap(void) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[16384];
  size_t kept = 0;
  // A line longer than the buffer (a very long file name) is skipped whole.
  int skipping = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer + kept, sizeof buffer - kept);
    if (got <= 0) break;
    const char* const end = buffer + kept + got;
    const char* line = buffer;
    for (const char* p = line; p < end; ++p) {
      if (*p == '\n') {
        if (!skipping) populate_heap_line(line, p);
        skipping = 0;
        line = p + 1;
      }
    }
    kept = (size_t)(end - line);
    if (kept == sizeof buffer) {
      skipping = 1;
      kept = 0;
    }
    for (size_t i = 0; i < kept; ++i) buffer[i] = line[i];
  }
  close(fd);
}

static void start(void) {
  const uintptr_t shadow_begin = round_down(((uintptr_t)__executable_start >> 3) + shadow_offset, huge_page);
  const uintptr_t shadow_end = round_up(((uintptr_t)_end >> 3) + shadow_offset, huge_page);
  wick_sanitizer_start_result = 1;
  note(madvise((void*)shadow_begin, shadow_end - shadow_begin, MADV_HUGEPAGE));
  note(populate(round_down((uintptr_t)__bss_start, small_page), (uintptr_t)_end));
  atexit(populate_heap);
}

// The runtime starts from the first entry of this array; the linker puts the
// runtime's entry before those of the program's own objects.
__attribute__((section(".preinit_array"), used)) static void (*const start_entry)(void) = start;
#endif
