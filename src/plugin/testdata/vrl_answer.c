// A stand-in remap-language plug-in: its answer is the request's program
// text, with "$CLOCK" replaced by the sandbox clock's seconds and "$TIME" by
// the request's default_time.
#include <stdio.h>
#include <string.h>
#include <time.h>

static char request[1 << 20];

// Copies the JSON string value after `key`, undoing \" \\ and \n.
static void string_after(const char* key, char* out, size_t cap) {
  const char* p = strstr(request, key);
  size_t i = 0;
  if (p != NULL) {
    for (p += strlen(key); *p != '\0' && *p != '"' && i + 1 < cap; ++p) {
      if (*p == '\\' && p[1] != '\0') {
        ++p;
        out[i++] = *p == 'n' ? '\n' : *p;
      } else {
        out[i++] = *p;
      }
    }
  }
  out[i] = '\0';
}

int main(void) {
  static char program[1 << 19];
  char time_text[64];
  size_t n = fread(request, 1, sizeof request - 1, stdin);
  request[n] = '\0';
  string_after("\"program\":\"", program, sizeof program);
  string_after("\"default_time\":\"", time_text, sizeof time_text);
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  for (const char* p = program; *p != '\0'; ++p) {
    if (strncmp(p, "$CLOCK", 6) == 0) {
      printf("%lld", (long long)ts.tv_sec);
      p += 5;
    } else if (strncmp(p, "$TIME", 5) == 0) {
      fputs(time_text, stdout);
      p += 4;
    } else {
      putchar(*p);
    }
  }
  return 0;
}
