// sanitizer_start.c is worth its place only while the runtime lays out
// memory as it assumes: each assumption is checked here, and one that no
// longer holds is reported as "sanitizer_start: ...", which fails the test.
// The leak check must also see through what the file does at start and
// exit: a block reachable from the zero-filled data is no leak, a block no
// pointer reaches is, a large one included.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sanitizer/asan_interface.h>

#include "sanitizer_layout.h"

extern int wick_sanitizer_start_result;

void* volatile kept_block;

static int broken(const char* what) {
  fprintf(stderr, "sanitizer_start: %s\n", what);
  return 1;
}

static int check_layout(void) {
  int failures = 0;
  size_t scale = 0, offset = 0;
  __asan_get_shadow_mapping(&scale, &offset);
  if (scale != 3 || offset != WICK_ASAN_SHADOW_OFFSET) failures += broken("the shadow mapping has moved");
  const uintptr_t block = (uintptr_t)kept_block;
  if (block < WICK_ASAN_HEAP_BEGIN || block >= WICK_ASAN_HEAP_END) {
    failures += broken("the allocator's chunks lie outside the range whose pages are mapped at exit");
  }
  if (wick_sanitizer_start_result == 0) {
    failures += broken("the start-up code did not run");
  } else if (wick_sanitizer_start_result != 1) {
    char message[160];
    snprintf(message, sizeof message, "the kernel refused a request at start: %s",
             strerror(wick_sanitizer_start_result));
    failures += broken(message);
  }
  return failures;
}

int main(void) {
  kept_block = malloc(64);
  char* volatile lost = malloc(100);
  char* volatile large = malloc((size_t)1 << 20);
  lost[0] = 1;
  large[5] = 1;
  lost = 0;
  large = 0;
  // Printed before the leak report, which the exit handlers write.
  if (check_layout() == 0) fputs("layout as sanitizer_start.c assumes\n", stderr);
  return 0;
}
