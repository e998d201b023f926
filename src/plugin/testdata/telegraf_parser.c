// A stand-in Telegraf-parser plug-in: answers every request with one result
// per sample name found, each holding one metric stamped with the request's
// default_time and the sandbox clock's seconds. The parser "no-results"
// answers without results.
#include <stdio.h>
#include <string.h>
#include <time.h>

static char request[1 << 20];

// Copies the string value that follows `key` (e.g. "\"name\":\"") into out.
static const char* string_after(const char* from, const char* key, char* out, size_t cap) {
  const char* p = strstr(from, key);
  if (p == NULL) return NULL;
  p += strlen(key);
  size_t i = 0;
  while (*p != '\0' && *p != '"' && i + 1 < cap) out[i++] = *p++;
  out[i] = '\0';
  return p;
}

int main(void) {
  size_t n = fread(request, 1, sizeof request - 1, stdin);
  request[n] = '\0';
  char parser[64] = "", time_text[64] = "", name[256];
  string_after(request, "\"parser\":\"", parser, sizeof parser);
  string_after(request, "\"default_time\":\"", time_text, sizeof time_text);
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  if (strcmp(parser, "no-results") == 0) {
    puts("{\"abi\":1,\"telegraf_version\":\"1.30.0\"}");
    return 0;
  }
  printf("{\"abi\":1,\"telegraf_version\":\"1.30.0\",\"parsers\":[\"%s\"],\"results\":[", parser);
  const char* p = strstr(request, "\"samples\":");
  int first = 1;
  while (p != NULL && (p = string_after(p, "\"name\":\"", name, sizeof name)) != NULL) {
    printf(
        "%s{\"sample\":\"%s\",\"metrics\":[{\"name\":\"%s\",\"tags\":{\"parser\":\"%s\"},"
        "\"fields\":{\"clock\":%lld},\"time\":\"%s\"}]}",
        first ? "" : ",", name, name, parser, (long long)ts.tv_sec, time_text);
    first = 0;
  }
  printf("]}\n");
  return 0;
}
