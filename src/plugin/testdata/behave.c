// A plug-in whose behaviour the request chooses: the first word of standard
// input names what to do, the rest of the line is its argument.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static char request[1 << 16];

static void flood(FILE* out, long bytes) {
  static char block[4096];
  memset(block, 'x', sizeof block);
  while (bytes > 0) {
    size_t n = bytes < (long)sizeof block ? (size_t)bytes : sizeof block;
    if (fwrite(block, 1, n, out) != n) break;
    bytes -= (long)n;
  }
  fflush(out);
}

int main(void) {
  size_t n = fread(request, 1, sizeof request - 1, stdin);
  request[n] = '\0';
  char* arg = strchr(request, ' ');
  if (arg != NULL)
    *arg++ = '\0';
  else
    arg = request + n;

  if (strcmp(request, "echo") == 0) {  // the argument is the answer
    fputs(arg, stdout);
    return 0;
  }
  if (strcmp(request, "exit0") == 0) {  // answer, then exit(0) explicitly
    fputs(arg, stdout);
    fflush(stdout);
    exit(0);
  }
  if (strcmp(request, "fail") == 0) {  // one line on stderr, status 3
    fprintf(stderr, "cannot parse: %s\n", arg);
    return 3;
  }
  if (strcmp(request, "stderr-flood") == 0) {
    flood(stderr, atol(arg));
    return 1;
  }
  if (strcmp(request, "stdout-flood") == 0) {
    flood(stdout, atol(arg));
    return 0;
  }
  if (strcmp(request, "sleep") == 0) {  // milliseconds, then answer
    struct timespec ts = {atol(arg) / 1000, (atol(arg) % 1000) * 1000000L};
    nanosleep(&ts, NULL);
    fputs("{\"abi\":1,\"results\":[]}", stdout);
    return 0;
  }
  if (strcmp(request, "size") == 0) {  // how many request bytes arrived
    size_t total = n;
    char buf[4096];
    size_t more;
    while ((more = fread(buf, 1, sizeof buf, stdin)) > 0) total += more;
    printf("{\"abi\":1,\"bytes\":%zu}", total);
    return 0;
  }
  if (strcmp(request, "sandbox") == 0) {  // clock, random bytes, arguments, environment
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    unsigned char random[40];
    getentropy(random, sizeof random);
    printf("{\"abi\":1,\"clock_s\":%lld,\"clock_ns\":%ld,\"random\":\"", (long long)ts.tv_sec, ts.tv_nsec);
    for (size_t i = 0; i < sizeof random; ++i) printf("%02x", random[i]);
    printf("\",\"env\":%d}", getenv("HOME") != NULL || getenv("PATH") != NULL);
    return 0;
  }
  if (strcmp(request, "grow") == 0) {  // grow to the limit in pages, then one page past it
    long limit = atol(arg);
    long before = (long)__builtin_wasm_memory_size(0);
    long to_limit = (long)__builtin_wasm_memory_grow(0, (unsigned long)(limit - before));
    long past = (long)__builtin_wasm_memory_grow(0, 1);
    printf("{\"abi\":1,\"to_limit\":%ld,\"past\":%ld,\"pages\":%ld}", to_limit, past,
           (long)__builtin_wasm_memory_size(0));
    return 0;
  }
  if (strcmp(request, "trap") == 0) {
    fputs("about to trap\n", stderr);
    __builtin_trap();
  }
  fprintf(stderr, "unknown request\n");
  return 2;
}
