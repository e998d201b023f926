// The leak check must see through what sanitizer_start.c does at start and
// exit: a block reachable from the zero-filled data is no leak, a block no
// pointer reaches is, a large one included.
#include <stdio.h>
#include <stdlib.h>

void* volatile kept_block;

int main(void) {
  kept_block = malloc(64);
  void* volatile lost = malloc(100);
  char* volatile large = malloc((size_t)1 << 20);
  large[5] = 1;
  lost = 0;
  large = 0;
  puts("exiting");
  return 0;
}
