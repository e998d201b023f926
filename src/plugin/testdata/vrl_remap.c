// A remap-language plug-in that does a program's real work on every event:
// the event is read into a tree, the program's statements run on it, and
// the event and its output are written back. The program knows one
// statement per line:
//   .a = "text"   .a = .b   .a = upcase!(.b)   .a = downcase!(.b)
//   .a = to_int!(.b)   del(.a)   if .a == "text" { abort }
// A line of any other form fails the compilation with error E203; a
// function given a value of the wrong type fails the event.
#include "fixture_json.h"

enum Kind { V_NULL, V_BOOL, V_NUMBER, V_STRING, V_ARRAY, V_OBJECT };

typedef struct Value Value;
typedef struct Member Member;

// A number keeps its literal, so 1.50 is written back as 1.50. Assigning a Value is shallow: both
// copies share text, items and members.
struct Value {
  enum Kind kind;
  const char* text;  // numbers and booleans: the literal; strings: decoded
  size_t len;
  Value* items;     // arrays
  Member* members;  // objects
  size_t count;
};

struct Member {
  char* key;
  size_t key_len;
  Value value;
};

// Every event's tree lives in one arena, emptied before the next event.
static char* arena;
static size_t arena_used, arena_cap;

static void* arena_alloc(size_t n) {
  // Rounding up to a multiple of 8, 13 to 16 for example, keeps the next block aligned for the
  // pointers and sizes in Value and Member. NULL means the arena is full.
  n = (n + 7) & ~(size_t)7;
  if (arena_used + n > arena_cap) return NULL;
  void* p = arena + arena_used;
  arena_used += n;
  return p;
}

static int parse_value(Cursor* c, Value* out, Buf* scratch, int depth);

static char* arena_copy(const char* s, size_t n) {
  char* p = (char*)arena_alloc(n + 1);
  if (p != NULL) {
    memcpy(p, s, n);
    p[n] = '\0';
  }
  return p;
}

static int parse_list(Cursor* c, Value* out, Buf* scratch, int depth, int object) {
  // Items are parsed into a temporary array that doubles, then copied.
  size_t cap = 8, count = 0;
  // Parsing an item takes arena space itself, so a list could not grow there in one piece. It
  // grows on the heap and moves to the arena as one block at the end.
  Value* items = object ? NULL : (Value*)malloc(cap * sizeof(Value));
  Member* members = object ? (Member*)malloc(cap * sizeof(Member)) : NULL;
  char close = object ? '}' : ']';
  int ok = 1;
  if (!take(c, close)) {
    do {
      if (count == cap) {
        cap *= 2;
        if (object)
          members = (Member*)realloc(members, cap * sizeof(Member));
        else
          items = (Value*)realloc(items, cap * sizeof(Value));
      }
      if (object) {
        if (!read_json_string(c, scratch) || !take(c, ':')) {
          ok = 0;
          break;
        }
        members[count].key_len = scratch->len;
        // The key has to be copied before its value is parsed, because parse_value reuses scratch.
        members[count].key = arena_copy(scratch->data ? scratch->data : "", scratch->len);
        ok = members[count].key != NULL && parse_value(c, &members[count].value, scratch, depth + 1);
      } else {
        ok = parse_value(c, &items[count], scratch, depth + 1);
      }
      if (!ok) break;
      ++count;
    } while (take(c, ','));
    // After an error ok is already 0 and the closing bracket is not looked for. Control still
    // reaches the two frees below, one of which gets NULL.
    ok = ok && take(c, close);
  }
  out->kind = object ? V_OBJECT : V_ARRAY;
  out->count = count;
  size_t bytes = count * (object ? sizeof(Member) : sizeof(Value));
  void* kept = arena_alloc(bytes ? bytes : 1);
  if (kept == NULL)
    ok = 0;
  else
    memcpy(kept, object ? (void*)members : (void*)items, bytes);
  out->members = object ? (Member*)kept : NULL;
  out->items = object ? NULL : (Value*)kept;
  free(items);
  free(members);
  return ok;
}

static int parse_value(Cursor* c, Value* out, Buf* scratch, int depth) {
  memset(out, 0, sizeof *out);
  skip_ws(c);
  // The event itself is depth 0, so nesting down to depth 100 is accepted. The limit bounds the
  // recursion between parse_value and parse_list.
  if (c->p >= c->end || depth > 100) return 0;
  char first = *c->p;
  if (first == '{' || first == '[') {
    ++c->p;
    return parse_list(c, out, scratch, depth, first == '{');
  }
  if (first == '"') {
    if (!read_json_string(c, scratch)) return 0;
    out->kind = V_STRING;
    out->len = scratch->len;
    out->text = arena_copy(scratch->data ? scratch->data : "", scratch->len);
    return out->text != NULL;
  }
  const char* start = c->p;
  if (!skip_json_value(c) || c->p == start) return 0;
  out->len = (size_t)(c->p - start);
  // Literals point straight into the request, not the arena, so the request has to outlive the
  // tree.
  out->text = start;
  out->kind = first == 'n' ? V_NULL : (first == 't' || first == 'f') ? V_BOOL : V_NUMBER;
  return 1;
}

static void write_value(Buf* b, const Value* v) {
  switch (v->kind) {
    case V_NULL:
      buf_str(b, "null");
      break;
    case V_BOOL:
    case V_NUMBER:
      buf_put(b, v->text, v->len);
      break;
    case V_STRING:
      buf_json_string(b, v->text, v->len);
      break;
    case V_ARRAY:
      buf_char(b, '[');
      for (size_t i = 0; i < v->count; ++i) {
        if (i > 0) buf_char(b, ',');
        write_value(b, &v->items[i]);
      }
      buf_char(b, ']');
      break;
    case V_OBJECT:
      buf_char(b, '{');
      for (size_t i = 0; i < v->count; ++i) {
        if (i > 0) buf_char(b, ',');
        buf_json_string(b, v->members[i].key, v->members[i].key_len);
        buf_char(b, ':');
        write_value(b, &v->members[i].value);
      }
      buf_char(b, '}');
  }
}

enum Op { OP_SET_TEXT, OP_COPY, OP_UPCASE, OP_DOWNCASE, OP_TO_INT, OP_DELETE, OP_ABORT_IF };

// Both arrays hold 63 characters and a NUL. In OP_ABORT_IF, target names the field that is tested.
typedef struct {
  enum Op op;
  char target[64];
  char source[64];  // a field name, or the text of OP_SET_TEXT and OP_ABORT_IF
} Statement;

enum { kMaxStatements = 64 };
static Statement program[kMaxStatements];
static size_t statement_count;

// A field path ".name" at `p`; the name is copied into `out`.
static const char* field_path(const char* p, char* out) {
  if (*p != '.') return NULL;
  size_t n = 0;
  // A path has a single segment: for ".a.b" the scan stops at the second dot, and the caller's
  // next after() then fails the line.
  for (++p; (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_'; ++p) {
    // The 64 mirrors the array sizes in Statement, so the two have to change together.
    if (n + 1 == 64) return NULL;
    out[n++] = *p;
  }
  out[n] = '\0';
  return n > 0 ? p : NULL;
}

static const char* quoted_text(const char* p, char* out) {
  if (*p != '"') return NULL;
  size_t n = 0;
  // Escapes are unknown here: a quote ends the text even after a backslash.
  for (++p; *p != '\0' && *p != '"'; ++p) {
    if (n + 1 == 64) return NULL;
    out[n++] = *p;
  }
  out[n] = '\0';
  return *p == '"' ? p + 1 : NULL;
}

// Skips spaces, matches `word`, skips spaces again and returns the place reached, or NULL. With an
// empty word it just skips spaces and cannot fail, which is why some callers use that result
// unchecked.
static const char* after(const char* p, const char* word) {
  while (*p == ' ') ++p;
  size_t n = strlen(word);
  if (strncmp(p, word, n) != 0) return NULL;
  p += n;
  while (*p == ' ') ++p;
  return p;
}

// Returns 1 when one form matches the whole line. Each step moves q on or makes it NULL, and the
// closing test for NUL refuses trailing text, even a comment. After a 0, `s` may be half filled;
// compile_program then leaves it uncounted.
static int compile_line(const char* line, Statement* s) {
  const char* p = after(line, "");
  const char* q;
  if ((q = after(p, "del(")) != NULL) {
    s->op = OP_DELETE;
    return (q = field_path(q, s->target)) != NULL && (q = after(q, ")")) != NULL && *q == '\0';
  }
  if ((q = after(p, "if")) != NULL) {
    s->op = OP_ABORT_IF;
    return (q = field_path(q, s->target)) != NULL && (q = after(q, "==")) != NULL &&
           (q = quoted_text(q, s->source)) != NULL && (q = after(q, "{")) != NULL && (q = after(q, "abort")) != NULL &&
           (q = after(q, "}")) != NULL && *q == '\0';
  }
  if ((q = field_path(p, s->target)) == NULL || (q = after(q, "=")) == NULL) return 0;
  static const struct {
    const char* name;
    enum Op op;
  } calls[] = {{"upcase!(", OP_UPCASE}, {"downcase!(", OP_DOWNCASE}, {"to_int!(", OP_TO_INT}};
  for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
    const char* r = after(q, calls[i].name);
    if (r != NULL) {
      s->op = calls[i].op;
      return (r = field_path(r, s->source)) != NULL && (r = after(r, ")")) != NULL && *r == '\0';
    }
  }
  if (*q == '"') {
    s->op = OP_SET_TEXT;
    return (q = quoted_text(q, s->source)) != NULL && *after(q, "") == '\0';
  }
  s->op = OP_COPY;
  return (q = field_path(q, s->source)) != NULL && *after(q, "") == '\0';
}

// The line number of the first line that does not compile, or 0.
static size_t compile_program(const char* text, size_t len) {
  char line[256];
  size_t number = 0;
  statement_count = 0;
  const char* end = text + len;
  while (text < end) {
    const char* eol = memchr(text, '\n', (size_t)(end - text));
    size_t n = (size_t)((eol ? eol : end) - text);
    // Numbers start at 1 and include blank and comment lines, which leaves 0 free to mean success.
    ++number;
    // The longest line that fits with its NUL has 255 bytes; a longer one is reported like a
    // syntax error.
    if (n >= sizeof line) return number;
    memcpy(line, text, n);
    line[n] = '\0';
    if (*after(line, "") != '\0' && *after(line, "") != '#') {
      if (statement_count == kMaxStatements || !compile_line(line, &program[statement_count])) return number;
      ++statement_count;
    }
    text = eol ? eol + 1 : end;
  }
  return 0;
}

// Returns the first match, so later duplicates of a key are left alone. The pointer goes stale
// once set_member moves the array.
static Member* member_of(Value* object, const char* key) {
  size_t n = strlen(key);
  for (size_t i = 0; i < object->count; ++i) {
    if (object->members[i].key_len == n && memcmp(object->members[i].key, key, n) == 0) return &object->members[i];
  }
  return NULL;
}

// Sets `key`, adding the member when it is missing; 0 when out of room.
static int set_member(Value* object, const char* key, Value value) {
  Member* m = member_of(object, key);
  if (m == NULL) {
    // The array has no spare room, so adding a member copies it into a block one larger; the old
    // block stays used until the next event.
    Member* grown = (Member*)arena_alloc((object->count + 1) * sizeof(Member));
    if (grown == NULL) return 0;
    memcpy(grown, object->members, object->count * sizeof(Member));
    object->members = grown;
    // The count goes up before the key is copied, so after a 0 the object may end in an unfinished
    // member. run_program then sets an error, and fixture_answer writes null in place of the
    // event.
    m = &object->members[object->count++];
    m->key_len = strlen(key);
    m->key = arena_copy(key, m->key_len);
    if (m->key == NULL) return 0;
  }
  m->value = value;
  return 1;
}

static const char* kind_name(enum Kind k) {
  // Indexed by Kind, so the order has to follow that enum.
  static const char* names[] = {"null", "boolean", "integer", "string", "array", "object"};
  return names[k];
}

// Runs the program on `event`; 1 when it aborted, else 0, with an error text
// in `error` when it failed.
static int run_program(Value* event, char* error, size_t error_cap) {
  error[0] = '\0';
  if (event->kind != V_OBJECT) {
    snprintf(error, error_cap, "the event is not an object");
    return 0;
  }
  for (size_t i = 0; i < statement_count; ++i) {
    const Statement* s = &program[i];
    Member* source = s->op == OP_SET_TEXT || s->op == OP_DELETE
                         ? NULL
                         : member_of(event, s->op == OP_ABORT_IF ? s->target : s->source);
    // A missing source field acts as null: ".a = .gone" stores null, and upcase!(.gone) fails with
    // "expected string, got null".
    Value value = {V_NULL, "", 0, NULL, NULL, 0};
    if (source != NULL) value = source->value;
    // In this switch a break goes on to set_member below, while continue takes the next statement
    // without storing anything.
    switch (s->op) {
      case OP_ABORT_IF:
        // An abort keeps the changes of earlier statements, and the event is still written as
        // output, marked dropped.
        if (value.kind == V_STRING && value.len == strlen(s->source) && memcmp(value.text, s->source, value.len) == 0)
          return 1;
        continue;
      case OP_DELETE: {
        Member* m = member_of(event, s->target);
        if (m != NULL) {
          size_t at = (size_t)(m - event->members);
          // Closes the gap and keeps the order: deleting the second of four members moves two.
          memmove(m, m + 1, (event->count - at - 1) * sizeof(Member));
          --event->count;
        }
        continue;
      }
      case OP_SET_TEXT:
        value.kind = V_STRING;
        value.text = s->source;
        value.len = strlen(s->source);
        break;
      case OP_COPY:
        break;
      case OP_UPCASE:
      case OP_DOWNCASE: {
        if (value.kind != V_STRING) {
          snprintf(error, error_cap, "function call error for \"%s\": expected string, got %s",
                   s->op == OP_UPCASE ? "upcase" : "downcase", kind_name(value.kind));
          return 0;
        }
        // The result needs its own buffer, since another field may share the old text after a
        // copy. Bytes outside the ASCII letters pass unchanged.
        char* text = (char*)arena_alloc(value.len + 1);
        if (text == NULL) break;
        for (size_t k = 0; k < value.len; ++k) {
          char ch = value.text[k];
          if (s->op == OP_UPCASE && ch >= 'a' && ch <= 'z') ch = (char)(ch - 32);
          if (s->op == OP_DOWNCASE && ch >= 'A' && ch <= 'Z') ch = (char)(ch + 32);
          text[k] = ch;
        }
        value.text = text;
        break;
      }
      case OP_TO_INT: {
        char digits[32];
        char* end = NULL;
        // The limit of 31 characters leaves room for the NUL. "007" is rewritten as 7, while "42x"
        // stops at the x and falls through to the error.
        if (value.kind == V_STRING && value.len > 0 && value.len < sizeof digits) {
          memcpy(digits, value.text, value.len);
          digits[value.len] = '\0';
          long long n = strtoll(digits, &end, 10);
          if (*end == '\0') {
            snprintf(digits, sizeof digits, "%lld", n);
            value.kind = V_NUMBER;
            value.len = strlen(digits);
            value.text = arena_copy(digits, value.len);
            break;
          }
        }
        if (value.kind == V_NUMBER) break;
        snprintf(error, error_cap, "function call error for \"to_int\": could not convert to integer");
        return 0;
      }
    }
    if (!set_member(event, s->target, value)) {
      snprintf(error, error_cap, "the event is too large");
      return 0;
    }
  }
  return 0;
}

static char* fixture_answer(const char* request, size_t length, size_t* answer_length) {
  Buf out = {0}, scratch = {0}, text = {0};
  Cursor whole = {request, request + length}, at;
  if (find_member(whole, "program", &at, &scratch)) read_json_string(&at, &text);
  buf_str(&out, "{\"abi\":1,\"vector_version\":\"0.39.0\",\"vrl_version\":\"0.19.0\",");
  // A request without a program compiles as empty text: no statements, so the events come back
  // unchanged.
  size_t bad_line = compile_program(text.data ? text.data : "", text.len);
  if (bad_line != 0) {
    char diagnostic[128];
    snprintf(diagnostic, sizeof diagnostic, "error[E203]: syntax error at line %zu\n", bad_line);
    buf_str(&out,
            "\"compiled\":false,\"diagnostics\":[{\"severity\":\"error\",\"code\":203,\"message\":"
            "\"syntax error\",\"labels\":[],\"notes\":[]}],\"diagnostics_text\":");
    buf_json_string(&out, diagnostic, strlen(diagnostic));
    buf_str(&out, ",\"results\":[]}\n");
  } else {
    buf_str(&out, "\"compiled\":true,\"diagnostics\":[],\"diagnostics_text\":\"\",\"results\":[");
    arena_cap = (size_t)1 << 20;
    arena = (char*)malloc(arena_cap);
    if (find_member(whole, "events", &at, &scratch) && take(&at, '[') && !take(&at, ']')) {
      int first = 1;
      do {
        // Drops the previous event's tree at once; its text is already in `out`.
        arena_used = 0;
        Value event;
        // Parsing comes before the comma is written, so an unreadable event ends the loop and
        // leaves the results array well formed.
        if (!parse_value(&at, &event, &scratch, 0)) break;
        if (!first) buf_char(&out, ',');
        first = 0;
        buf_str(&out, "{\"event\":");
        // The input has to be written first, because run_program changes the tree in place.
        write_value(&out, &event);
        char error[160];
        int dropped = run_program(&event, error, sizeof error);
        buf_str(&out, ",\"output\":");
        if (error[0] == '\0')
          write_value(&out, &event);
        else
          buf_str(&out, "null");
        buf_str(&out, dropped ? ",\"dropped\":true,\"error\":" : ",\"dropped\":false,\"error\":");
        if (error[0] == '\0')
          buf_str(&out, "null");
        else
          buf_json_string(&out, error, strlen(error));
        buf_char(&out, '}');
      } while (take(&at, ','));
    }
    free(arena);
    buf_str(&out, "]}\n");
  }
  free(scratch.data);
  free(text.data);
  *answer_length = out.len;
  return out.data;
}

WICK_NATIVE_ENTRY(vrl_remap_answer)
