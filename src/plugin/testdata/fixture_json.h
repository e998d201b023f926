// What the working test plug-ins share: a growing answer buffer, JSON text
// scanning and writing, and the entry point that reads the whole request
// from standard input. Built with WICK_FIXTURE_NATIVE the plug-ins leave
// out `main`, so a native driver can call their answer function directly.
#ifndef WICK_FIXTURE_JSON_H
#define WICK_FIXTURE_JSON_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  char* data;
  size_t len;
  size_t cap;
} Buf;

static void buf_reserve(Buf* b, size_t more) {
  if (b->len + more <= b->cap) return;
  size_t cap = b->cap ? b->cap : 4096;
  while (cap < b->len + more) cap *= 2;
  b->data = (char*)realloc(b->data, cap);
  if (b->data == NULL) abort();
  b->cap = cap;
}

static void buf_put(Buf* b, const char* s, size_t n) {
  buf_reserve(b, n);
  memcpy(b->data + b->len, s, n);
  b->len += n;
}

static void buf_str(Buf* b, const char* s) { buf_put(b, s, strlen(s)); }

static void buf_char(Buf* b, char c) {
  buf_reserve(b, 1);
  b->data[b->len++] = c;
}

// A JSON string literal of the UTF-8 text s[0..n).
static void buf_json_string(Buf* b, const char* s, size_t n) {
  static const char hex[] = "0123456789abcdef";
  buf_char(b, '"');
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = (unsigned char)s[i];
    switch (c) {
      case '"':
        buf_put(b, "\\\"", 2);
        break;
      case '\\':
        buf_put(b, "\\\\", 2);
        break;
      case '\n':
        buf_put(b, "\\n", 2);
        break;
      case '\r':
        buf_put(b, "\\r", 2);
        break;
      case '\t':
        buf_put(b, "\\t", 2);
        break;
      default:
        if (c < 0x20) {
          char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
          buf_put(b, esc, 6);
        } else {
          buf_char(b, (char)c);
        }
    }
  }
  buf_char(b, '"');
}

// A cursor over JSON text.
typedef struct {
  const char* p;
  const char* end;
} Cursor;

static void skip_ws(Cursor* c) {
  while (c->p < c->end && (*c->p == ' ' || *c->p == '\n' || *c->p == '\r' || *c->p == '\t')) ++c->p;
}

static int take(Cursor* c, char want) {
  skip_ws(c);
  if (c->p < c->end && *c->p == want) {
    ++c->p;
    return 1;
  }
  return 0;
}

static int hex4(const char* p, unsigned* out) {
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) {
    char h = p[i];
    v <<= 4;
    if (h >= '0' && h <= '9')
      v |= (unsigned)(h - '0');
    else if (h >= 'a' && h <= 'f')
      v |= (unsigned)(h - 'a' + 10);
    else if (h >= 'A' && h <= 'F')
      v |= (unsigned)(h - 'A' + 10);
    else
      return 0;
  }
  *out = v;
  return 1;
}

static void put_utf8(Buf* b, unsigned cp) {
  if (cp < 0x80) {
    buf_char(b, (char)cp);
  } else if (cp < 0x800) {
    buf_char(b, (char)(0xc0 | (cp >> 6)));
    buf_char(b, (char)(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    buf_char(b, (char)(0xe0 | (cp >> 12)));
    buf_char(b, (char)(0x80 | ((cp >> 6) & 0x3f)));
    buf_char(b, (char)(0x80 | (cp & 0x3f)));
  } else {
    buf_char(b, (char)(0xf0 | (cp >> 18)));
    buf_char(b, (char)(0x80 | ((cp >> 12) & 0x3f)));
    buf_char(b, (char)(0x80 | ((cp >> 6) & 0x3f)));
    buf_char(b, (char)(0x80 | (cp & 0x3f)));
  }
}

// Decodes the JSON string at the cursor (quotes included) into `out`,
// replacing its contents; 0 when the text is no string.
static int read_json_string(Cursor* c, Buf* out) {
  out->len = 0;
  if (!take(c, '"')) return 0;
  while (c->p < c->end) {
    char ch = *c->p++;
    if (ch == '"') return 1;
    if (ch != '\\') {
      buf_char(out, ch);
      continue;
    }
    if (c->p >= c->end) return 0;
    char e = *c->p++;
    switch (e) {
      case 'n':
        buf_char(out, '\n');
        break;
      case 'r':
        buf_char(out, '\r');
        break;
      case 't':
        buf_char(out, '\t');
        break;
      case 'b':
        buf_char(out, '\b');
        break;
      case 'f':
        buf_char(out, '\f');
        break;
      case 'u': {
        unsigned cp;
        if (c->end - c->p < 4 || !hex4(c->p, &cp)) return 0;
        c->p += 4;
        if (cp >= 0xd800 && cp < 0xdc00 && c->end - c->p >= 6 && c->p[0] == '\\' && c->p[1] == 'u') {
          unsigned low;
          if (hex4(c->p + 2, &low) && low >= 0xdc00 && low < 0xe000) {
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
            c->p += 6;
          }
        }
        put_utf8(out, cp);
        break;
      }
      default:
        buf_char(out, e);
    }
  }
  return 0;
}

// Moves the cursor to the value of the top-level member `key` of the
// object at the cursor; 0 when there is none. Other members' values are
// skipped as balanced text.
static int skip_json_value(Cursor* c);

static int find_member(Cursor c, const char* key, Cursor* value, Buf* scratch) {
  if (!take(&c, '{')) return 0;
  if (take(&c, '}')) return 0;
  do {
    if (!read_json_string(&c, scratch) || !take(&c, ':')) return 0;
    skip_ws(&c);
    if (scratch->len == strlen(key) && memcmp(scratch->data, key, scratch->len) == 0) {
      *value = c;
      return 1;
    }
    if (!skip_json_value(&c)) return 0;
  } while (take(&c, ','));
  return 0;
}

static int skip_json_value(Cursor* c) {
  skip_ws(c);
  if (c->p >= c->end) return 0;
  char first = *c->p;
  if (first == '"') {
    for (++c->p; c->p < c->end; ++c->p) {
      if (*c->p == '\\')
        ++c->p;
      else if (*c->p == '"') {
        ++c->p;
        return 1;
      }
    }
    return 0;
  }
  if (first == '{' || first == '[') {
    int depth = 0;
    while (c->p < c->end) {
      char ch = *c->p++;
      if (ch == '"') {
        --c->p;
        if (!skip_json_value(c)) return 0;
      } else if (ch == '{' || ch == '[') {
        ++depth;
      } else if (ch == '}' || ch == ']') {
        if (--depth == 0) return 1;
      }
    }
    return 0;
  }
  while (c->p < c->end && strchr(",]} \t\r\n", *c->p) == NULL) ++c->p;
  return 1;
}

// The plug-in's answer to one request, in a buffer the caller frees.
static char* fixture_answer(const char* request, size_t length, size_t* answer_length);

#ifdef WICK_FIXTURE_NATIVE
// The answer function under the name the native driver calls it by.
#define WICK_NATIVE_ENTRY(name)                                           \
  char* name(const char* request, size_t length, size_t* answer_length) { \
    return fixture_answer(request, length, answer_length);                \
  }
#else
#define WICK_NATIVE_ENTRY(name)

int main(void) {
  Buf in = {0};
  for (;;) {
    buf_reserve(&in, 1 << 16);
    size_t n = fread(in.data + in.len, 1, in.cap - in.len, stdin);
    if (n == 0) break;
    in.len += n;
  }
  size_t answer_length = 0;
  char* answer = fixture_answer(in.data, in.len, &answer_length);
  fwrite(answer, 1, answer_length, stdout);
  free(answer);
  free(in.data);
  return 0;
}
#endif

#endif
