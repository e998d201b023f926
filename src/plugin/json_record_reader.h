// Reads plug-in answers into typed records with the rules and messages of
// serde_json's derived readers, which the plug-ins' authors know: a record is
// an object (unknown members skipped, a repeated field refused) or an array
// of its fields in order; numbers, texts and booleans are typed strictly;
// nesting stops at 127 levels; every error's message ends with
// " at line {} column {}".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json.h"

namespace wick {

class JsonRecordReader {
 public:
  explicit JsonRecordReader(std::string_view input) : in_(input) {}

  // Each read fails with "{message} at line {} column {}".
  Status read_u32(std::uint32_t& out);
  Status read_u64(std::uint64_t& out);
  Status read_bool(bool& out);
  Status read_string(std::string& out);
  // Any JSON value; a number keeps its form (unsigned, signed, float) and a
  // key given twice keeps its last value.
  Status read_value(Json& out);
  // null gives `present` false; anything else is read by `read`.
  Status read_optional(bool& present, const std::function<Status()>& read);
  // null gives nullopt; anything else is read into `out` by `read(T&)`.
  template <class T, class Read>
  Status read_optional_into(std::optional<T>& out, Read read) {
    bool present = false;
    T value{};
    WICK_TRY(read_optional(present, [&] { return read(value); }));
    out = present ? std::optional<T>(std::move(value)) : std::nullopt;
    return {};
  }
  Status read_optional_string(std::optional<std::string>& out) {
    return read_optional_into(out, [this](std::string& s) { return read_string(s); });
  }
  // An array; `read_element` reads each element.
  Status read_list(const std::function<Status()>& read_element);
  // An object with text keys; `read_entry` reads the value of each key.
  Status read_map(const std::function<Status(const std::string& key)>& read_entry);

  struct Field {
    const char* name;
    // May be missing from an object (optional or defaulted fields).
    bool optional_in_object;
    // May be missing from the end of an array (defaulted fields only).
    bool optional_in_array;
  };
  // A record named `name` ("RawResponse") with `fields` in declared order;
  // `read_field` reads the value of field i.
  Status read_record(const char* name, std::span<const Field> fields,
                     const std::function<Status(std::size_t)>& read_field);

  // Only white space may follow the document.
  Status finish();

 private:
  // What a failed read found, for "invalid type: {}, expected {}".
  struct Unexpected {
    std::string text;
  };
  struct Number {
    enum Kind { Unsigned, Signed, Float } kind = Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
  };

  std::optional<char> peek() const;
  std::optional<char> skip_white_space();
  void eat() { ++index_; }

  // The scanner's own steps return false on failure and leave the
  // positioned message in error_; the reads above hand it on as an Error.
  bool fail_at(std::size_t index, std::string_view message);
  bool fail(std::string_view message) { return fail_at(index_, message); }
  bool fail(const Error& refusal) { return fail(refusal.root_message()); }
  Status status(bool ok) const {
    if (ok) return {};
    return Error(error_);
  }
  bool fail_peek(std::string_view message) { return fail_at(std::min(in_.size(), index_ + 1), message); }
  // Refusals without a position of their own get the current one.
  void set_pending(const Error& refusal);
  bool fix_position();

  bool parse_ident(std::string_view rest);
  bool parse_number(bool positive, Number& out);
  bool parse_string(std::string& out);
  bool parse_hex_escape(std::uint16_t& out);
  bool invalid_type_here(std::string_view expected);
  bool unexpected_of_number(const Number& n, std::string_view expected);
  bool read_unsigned(std::uint64_t max, std::string_view expected, std::uint64_t& out);
  bool enter();
  void leave() { ++remaining_depth_; }
  bool end_list();
  bool end_map();
  bool has_next_element(bool& first, bool& more);
  bool next_key(bool& first, std::optional<std::string>& key);
  bool object_colon();
  bool skip_value();
  bool ignore_number();
  bool ignore_string();

  std::string_view in_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
  std::string error_;
  std::optional<std::string> pending_;
};

// One whole JSON document as a value (read_value, then finish): the reading
// of the JSON files the plug-in commands send on (events, enrichment tables),
// so that they are refused in the same words as the answers ("trailing
// characters at line 1 column 4").
Result<Json> read_json_document(std::string_view text);

}  // namespace wick
