// AddressSanitizer's memory layout on x86-64 Linux as the runtime this
// build links lays it out, and as sanitizer_start.c relies on it: the shadow
// byte of address A at (A >> 3) + WICK_ASAN_SHADOW_OFFSET, and the
// allocator's chunks in [WICK_ASAN_HEAP_BEGIN, WICK_ASAN_HEAP_END).
// Later releases of the runtime place the allocator elsewhere, first at
// another fixed address, then at one chosen at run time.
#pragma once

#define WICK_ASAN_SHADOW_OFFSET 0x7fff8000
#define WICK_ASAN_HEAP_BEGIN 0x600000000000
#define WICK_ASAN_HEAP_END 0x640000000000
