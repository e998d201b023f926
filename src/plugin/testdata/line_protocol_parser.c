// A Telegraf-parser plug-in that does a parser's real work: every sample is
// decoded from Base64 and read as InfluxDB line protocol (escapes, tags,
// string, integer, unsigned, float and boolean fields, nanosecond
// timestamps); each line becomes a metric, written back sorted as line
// protocol. A line without a timestamp takes the request's default_time.
// Only the "influx" parser is known.
#include "fixture_json.h"

// Both spans point into the decoded sample, unterminated and with escapes still in, so they hold
// until put_result decodes the next sample into the same buffer.
typedef struct {
  const char* key;
  size_t key_len;
  const char* value;
  size_t value_len;
} Tag;

enum FieldKind { FIELD_FLOAT, FIELD_INT, FIELD_UINT, FIELD_BOOL, FIELD_STRING };

// `kind` tells which member holds the value; FIELD_BOOL uses i as 0 or 1. The other members keep
// whatever an earlier line left there, because put_result reuses one Metric.
typedef struct {
  const char* key;
  size_t key_len;
  enum FieldKind kind;
  double f;
  long long i;
  unsigned long long u;
  const char* text;  // the raw string field, escapes still in
  size_t text_len;
} Field;

enum { kMaxTags = 64, kMaxFields = 128 };

// Entries past the two counts are stale, and time_ns means nothing unless has_time is set.
typedef struct {
  const char* name;
  size_t name_len;
  Tag tags[kMaxTags];
  size_t tag_count;
  Field fields[kMaxFields];
  size_t field_count;
  int has_time;
  long long time_ns;
} Metric;

// "=" gives -1 too, so base64_decode has to handle padding before it asks for a value.
static int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard padded Base64; the offset of the first bad byte, or -1.
static long base64_decode(const char* in, size_t n, Buf* out) {
  out->len = 0;
  if (n % 4 != 0) return (long)n;
  for (size_t i = 0; i < n; i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      unsigned char c = (unsigned char)in[i + k];
      // Padding is accepted in the third and fourth place of the last group. After it, any other
      // character is refused: "TQ=A" fails at offset 3.
      if (c == '=' && i + 4 == n && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0 || (v[k] = base64_value(c)) < 0) return (long)(i + k);
    }
    // "TWE=" gives 19, 22, 4 and 0, packed as 0x4D6100; with pad 1 the bytes 0x4D and 0x61 go out,
    // "Ma", and the last is held back.
    unsigned triple = (unsigned)(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
    buf_char(out, (char)(triple >> 16));
    if (pad < 2) buf_char(out, (char)(triple >> 8));
    if (pad < 1) buf_char(out, (char)triple);
  }
  return -1;
}

// The end of a token that stops at any of `stops` not escaped by a backslash.
static const char* token_end(const char* p, const char* end, const char* stops) {
  while (p < end && strchr(stops, *p) == NULL) {
    // The character after a backslash is stepped over unseen, so "a\,b,c" runs to the second
    // comma. A backslash that ends the input counts as plain text.
    if (*p == '\\' && p + 1 < end) ++p;
    ++p;
  }
  return p;
}

// Text with its line-protocol escapes removed.
static void put_unescaped(Buf* b, const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (s[i] == '\\' && i + 1 < n && strchr(",= \\\"", s[i + 1]) != NULL) ++i;
    buf_char(b, s[i]);
  }
}

static void put_json_unescaped(Buf* b, const char* s, size_t n) {
  // Static, so the memory is reused and the function is not reentrant. data can still be NULL
  // after an empty text, hence the "" below.
  static Buf plain;
  plain.len = 0;
  put_unescaped(&plain, s, n);
  buf_json_string(b, plain.data ? plain.data : "", plain.len);
}

// Returns the place just past the value, or NULL when it is malformed. Quotes are tested first,
// since a string may hold commas and spaces; then come the boolean words, the i and u suffixes,
// and last a plain float.
static const char* parse_field_value(const char* p, const char* end, Field* f) {
  if (p < end && *p == '"') {
    const char* start = ++p;
    while (p < end && *p != '"') {
      if (*p == '\\' && p + 1 < end) ++p;
      ++p;
    }
    if (p >= end) return NULL;
    f->kind = FIELD_STRING;
    f->text = start;
    f->text_len = (size_t)(p - start);
    return p + 1;
  }
  const char* stop = token_end(p, end, ", ");
  size_t n = (size_t)(stop - p);
  if (n == 0) return NULL;
  char num[64];
  if (n >= sizeof num) return NULL;
  memcpy(num, p, n);
  num[n] = '\0';
  static const char* trues[] = {"t", "T", "true", "True", "TRUE"};
  static const char* falses[] = {"f", "F", "false", "False", "FALSE"};
  for (int k = 0; k < 5; ++k) {
    if (strcmp(num, trues[k]) == 0 || strcmp(num, falses[k]) == 0) {
      f->kind = FIELD_BOOL;
      f->i = strcmp(num, trues[k]) == 0;
      return stop;
    }
  }
  char* after;
  // The suffix is cut off before the conversion, so "42i" is read as "42". A lone "i" leaves an
  // empty string, which the check on `after` rejects.
  if (num[n - 1] == 'i') {
    num[n - 1] = '\0';
    f->kind = FIELD_INT;
    f->i = strtoll(num, &after, 10);
  } else if (num[n - 1] == 'u') {
    num[n - 1] = '\0';
    f->kind = FIELD_UINT;
    f->u = strtoull(num, &after, 10);
  } else {
    f->kind = FIELD_FLOAT;
    // strtod also accepts "nan" and "inf" and turns "1e400" into infinity. NaN differs from
    // itself, and infinity minus infinity is NaN, so the next test catches them.
    f->f = strtod(num, &after);
    if (f->f != f->f || f->f - f->f != 0) return NULL;  // NaN and infinities are no field values
  }
  if (after == num || *after != '\0') return NULL;
  return stop;
}

// One line into `m`; the error text, or NULL.
static const char* parse_line(const char* p, const char* end, Metric* m) {
  m->tag_count = m->field_count = 0;
  m->has_time = 0;
  const char* stop = token_end(p, end, ", ");
  if (stop == p) return "missing measurement";
  m->name = p;
  m->name_len = (size_t)(stop - p);
  p = stop;
  while (p < end && *p == ',') {
    const char* key = ++p;
    p = token_end(p, end, "=, ");
    if (p >= end || *p != '=' || p == key) return "invalid tag";
    const char* value = ++p;
    p = token_end(p, end, ", ");
    if (p == value || m->tag_count == kMaxTags) return "invalid tag";
    // `value` stands one past the "=", so value - 1 - key is the key's length: for "host=a" it is
    // 5 - 1 = 4.
    m->tags[m->tag_count++] = (Tag){key, (size_t)(value - 1 - key), value, (size_t)(p - value)};
  }
  if (p >= end || *p != ' ') return "missing fields";
  // One space is skipped; a second one would be read as an empty field key and refused.
  ++p;
  do {
    if (m->field_count == kMaxFields) return "too many fields";
    Field* f = &m->fields[m->field_count];
    f->key = p;
    p = token_end(p, end, "= ");
    if (p >= end || *p != '=' || p == f->key) return "invalid field";
    f->key_len = (size_t)(p - f->key);
    p = parse_field_value(p + 1, end, f);
    if (p == NULL) return "invalid field value";
    ++m->field_count;
  } while (p < end && *p == ',' && ++p);
  if (p < end && *p == ' ') {
    char digits[32];
    size_t n = (size_t)(end - p - 1);
    if (n == 0 || n >= sizeof digits) return "invalid timestamp";
    memcpy(digits, p + 1, n);
    digits[n] = '\0';
    char* after;
    m->time_ns = strtoll(digits, &after, 10);
    if (*after != '\0') return "invalid timestamp";
    m->has_time = 1;
  } else if (p != end) {
    return "invalid field";
  }
  return NULL;
}

// RFC 3339 in UTC with the nanoseconds that are not zero.
static void put_time(Buf* b, long long ns) {
  // C division truncates toward zero, so times before 1970 are floored by hand: -1 ns gives secs 0
  // and frac -1, corrected to -1 and 999999999, and prints as 1969-12-31T23:59:59.999999999Z.
  long long secs = ns / 1000000000LL, frac = ns % 1000000000LL;
  if (frac < 0) {
    frac += 1000000000LL;
    --secs;
  }
  long long days = secs / 86400, rem = secs % 86400;
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  long long z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  // Years start on 1 March here, in eras of 400 years, so a leap day comes last. For day 0, z is
  // 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10: 1 January, and the step for mo <= 2
  // turns 1969 into 1970.
  long long doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400, doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  long long d = doy - (153 * mp + 2) / 5 + 1, mo = mp < 10 ? mp + 3 : mp - 9;
  if (mo <= 2) ++y;
  char text[64];
  int n = snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", y, mo, d, rem / 3600, rem / 60 % 60,
                   rem % 60);
  // Half a second prints as ".500000000" and is trimmed to ".5"; the loop stops at a digit because
  // frac is not zero.
  if (frac != 0) {
    n += snprintf(text + n, sizeof text - (size_t)n, ".%09lld", frac);
    while (text[n - 1] == '0') --n;
  }
  text[n++] = 'Z';
  buf_put(b, text, (size_t)n);
}

static void put_float(Buf* b, double v) {
  char text[40];
  // Fifteen digits keep 0.1 as "0.1"; a value that does not read back the same, such as 1/3, is
  // printed with 17 digits.
  snprintf(text, sizeof text, "%.15g", v);
  if (strtod(text, NULL) != v) snprintf(text, sizeof text, "%.17g", v);
  buf_str(b, text);
  if (strpbrk(text, ".e") == NULL) buf_str(b, ".0");
}

static void put_number(Buf* b, const char* format, long long v) {
  char text[32];
  snprintf(text, sizeof text, format, v);
  buf_str(b, text);
}

// Compares raw key bytes, a shorter key before a longer one that starts with it: "host" before
// "hostname". Equal keys give 0, so duplicates keep their input order.
static int tag_before(const Tag* a, const Tag* b) {
  size_t n = a->key_len < b->key_len ? a->key_len : b->key_len;
  int c = memcmp(a->key, b->key, n);
  return c < 0 || (c == 0 && a->key_len < b->key_len);
}

// With `json` set, the integer 5 is written 5 and a string is unescaped; without it, 5 becomes 5i
// and a string goes back raw, its escapes still valid.
static void put_field_value(Buf* b, const Field* f, int json) {
  switch (f->kind) {
    case FIELD_FLOAT:
      put_float(b, f->f);
      break;
    case FIELD_INT:
      put_number(b, json ? "%lld" : "%lldi", f->i);
      break;
    case FIELD_UINT:
      put_number(b, json ? "%llu" : "%lluu", (long long)f->u);
      break;
    case FIELD_BOOL:
      buf_str(b, f->i ? "true" : "false");
      break;
    case FIELD_STRING:
      if (json) {
        put_json_unescaped(b, f->text, f->text_len);
      } else {
        buf_char(b, '"');
        buf_put(b, f->text, f->text_len);
        buf_char(b, '"');
      }
  }
}

// The metric as JSON into `json` and as sorted line protocol into `lp`.
static void put_metric(Buf* json, Buf* lp, Metric* m, const char* default_time, size_t default_time_len) {
  // Sorting in place before any output gives the JSON and the line protocol the same tag order.
  // Fields stay in input order.
  for (size_t i = 1; i < m->tag_count; ++i) {  // insertion sort: tag lists are short
    Tag t = m->tags[i];
    size_t j = i;
    for (; j > 0 && tag_before(&t, &m->tags[j - 1]); --j) m->tags[j] = m->tags[j - 1];
    m->tags[j] = t;
  }
  buf_str(json, "{\"name\":");
  put_json_unescaped(json, m->name, m->name_len);
  buf_str(json, ",\"tags\":{");
  buf_put(lp, m->name, m->name_len);
  for (size_t i = 0; i < m->tag_count; ++i) {
    if (i > 0) buf_char(json, ',');
    put_json_unescaped(json, m->tags[i].key, m->tags[i].key_len);
    buf_char(json, ':');
    put_json_unescaped(json, m->tags[i].value, m->tags[i].value_len);
    buf_char(lp, ',');
    buf_put(lp, m->tags[i].key, m->tags[i].key_len);
    buf_char(lp, '=');
    buf_put(lp, m->tags[i].value, m->tags[i].value_len);
  }
  buf_str(json, "},\"fields\":{");
  for (size_t i = 0; i < m->field_count; ++i) {
    if (i > 0) buf_char(json, ',');
    buf_char(lp, i == 0 ? ' ' : ',');
    put_json_unescaped(json, m->fields[i].key, m->fields[i].key_len);
    buf_char(json, ':');
    put_field_value(json, &m->fields[i], 1);
    buf_put(lp, m->fields[i].key, m->fields[i].key_len);
    buf_char(lp, '=');
    put_field_value(lp, &m->fields[i], 0);
  }
  buf_str(json, "},\"time\":");
  if (m->has_time) {
    buf_char(json, '"');
    put_time(json, m->time_ns);
    buf_char(json, '"');
    buf_char(lp, ' ');
    put_number(lp, "%lld", m->time_ns);
  } else {
    // The default goes into the JSON alone; the line protocol of this metric ends without a
    // timestamp.
    buf_json_string(json, default_time, default_time_len);
  }
  buf_str(json, "}");
  buf_char(lp, '\n');
}

// One sample's result.
static void put_result(Buf* out, const Buf* name, const Buf* data_b64, const char* default_time,
                       size_t default_time_len) {
  static Buf data, lp;
  static Metric metric;
  char error[160] = "";
  lp.len = 0;
  buf_str(out, "{\"sample\":");
  buf_json_string(out, name->data, name->len);
  buf_str(out, ",\"metrics\":[");
  long bad = base64_decode(data_b64->data ? data_b64->data : "", data_b64->len, &data);
  if (bad >= 0) snprintf(error, sizeof error, "illegal base64 data at input byte %ld", bad);
  size_t count = 0, line_number = 0;
  const char* p = data.data;
  const char* end = data.data + (bad >= 0 ? 0 : data.len);
  while (error[0] == '\0' && p < end) {
    const char* eol = memchr(p, '\n', (size_t)(end - p));
    const char* line_end = eol ? eol : end;
    ++line_number;
    const char* text_end = line_end > p && line_end[-1] == '\r' ? line_end - 1 : line_end;
    if (text_end > p && *p != '#') {
      const char* why = parse_line(p, text_end, &metric);
      if (why != NULL) {
        snprintf(error, sizeof error, "metric parse error: %s at line %zu", why, line_number);
        // Metrics of earlier lines are already in `out` and stay in the answer, while its
        // line_protocol becomes empty.
        break;
      }
      if (count++ > 0) buf_char(out, ',');
      put_metric(out, &lp, &metric, default_time, default_time_len);
    }
    p = eol ? eol + 1 : end;
  }
  if (error[0] != '\0') {
    buf_str(out, "],\"line_protocol\":\"\",\"warnings\":[],\"error\":");
    buf_json_string(out, error, strlen(error));
  } else {
    buf_str(out, "],\"line_protocol\":");
    buf_json_string(out, lp.data ? lp.data : "", lp.len);
    buf_str(out, ",\"warnings\":[],\"error\":null");
  }
  buf_char(out, '}');
}

static char* fixture_answer(const char* request, size_t length, size_t* answer_length) {
  Buf out = {0}, scratch = {0}, parser = {0}, default_time = {0}, name = {0}, data = {0};
  Cursor whole = {request, request + length}, at;
  if (find_member(whole, "parser", &at, &scratch)) read_json_string(&at, &parser);
  if (find_member(whole, "default_time", &at, &scratch)) read_json_string(&at, &default_time);
  buf_str(&out, "{\"abi\":1,\"telegraf_version\":\"1.30.0\",");
  if (parser.len != 6 || memcmp(parser.data, "influx", 6) != 0) {
    buf_str(&out, "\"error\":\"unknown parser\"}\n");
  } else if (!find_member(whole, "samples", &at, &scratch) || !take(&at, '[')) {
    buf_str(&out, "\"error\":\"no samples\"}\n");
  } else {
    buf_str(&out, "\"parsers\":[\"influx\"],\"results\":[");
    int first = 1;
    while (take(&at, '{')) {
      // Without this, a sample lacking a member would take over the previous sample's value.
      name.len = data.len = 0;
      do {
        Cursor value;
        if (!read_json_string(&at, &scratch) || !take(&at, ':')) break;
        // The string is read through a copy, and `at` then skips the value whatever its type, so
        // known and unknown members advance the same way.
        value = at;
        if (scratch.len == 4 && memcmp(scratch.data, "name", 4) == 0)
          read_json_string(&value, &name);
        else if (scratch.len == 8 && memcmp(scratch.data, "data_b64", 8) == 0)
          read_json_string(&value, &data);
        skip_json_value(&at);
      } while (take(&at, ','));
      take(&at, '}');
      if (!first) buf_char(&out, ',');
      first = 0;
      put_result(&out, &name, &data, default_time.data ? default_time.data : "", default_time.len);
      if (!take(&at, ',')) break;
    }
    buf_str(&out, "]}\n");
  }
  // out.data is not freed here, because it is handed back as the answer.
  free(scratch.data);
  free(parser.data);
  free(default_time.data);
  free(name.data);
  free(data.data);
  *answer_length = out.len;
  return out.data;
}

WICK_NATIVE_ENTRY(line_protocol_answer)
