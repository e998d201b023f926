// Reads plug-in answers into typed records with the rules and messages of
// serde_json's derived readers, which the plug-ins' authors know: a record is
// an object (unknown members skipped, a repeated field refused) or an array
// of its fields in order; numbers, texts and booleans are typed strictly;
// nesting stops at 127 levels; every error's message ends with
// " at line {} column {}".
//
// Answers run to tens of megabytes, so the reader works in place on the
// text: the callbacks are template parameters, keys without escapes are
// compared where they stand, and values can be read straight into their
// compact text instead of a value tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "core/text.h"

namespace wick {

class AnswerTexts;

class JsonRecordReader {
 public:
  // Reads `input`; the copies the reads into views below make live as long
  // as the reader.
  explicit JsonRecordReader(std::string_view input);
  // Reads the store's answer; the reads into views below give views of it,
  // or of copies the store keeps.
  explicit JsonRecordReader(AnswerTexts& texts);
  ~JsonRecordReader();
  JsonRecordReader(const JsonRecordReader&) = delete;
  JsonRecordReader& operator=(const JsonRecordReader&) = delete;

  // Each read fails with "{message} at line {} column {}".
  Status read_u32(std::uint32_t& out);
  Status read_u64(std::uint64_t& out);
  Status read_bool(bool& out);
  Status read_string(std::string& out);
  // Any JSON value; a number keeps its form (unsigned, signed, float) and a
  // key given twice keeps its last value.
  Status read_value(Json& out);
  // Any JSON value as read_value reads it, appended to `out` as the text
  // to_json_compact writes for that value (members in key order, a repeated
  // key's last value); the same refusals at the same positions.
  Status read_compact_value(std::string& out);

  // The reads into views: a string as read_string reads
  // it; any value as read_compact_value reads it; an object as read_map
  // reads it, its values strings (`texts_only`, read as read_string reads
  // them) or any values, as its compact text.
  Status read_text(std::string_view& out);
  Status read_optional_text(std::optional<std::string_view>& out) {
    return read_optional_into(out, [this](std::string_view& s) { return read_text(s); });
  }
  Status read_compact_text(std::string_view& out);
  Status read_compact_map(std::string_view& out, bool texts_only);
  // null gives nullopt; anything else is read into `out` by `read(T&)`.
  template <class T, class Read>
  Status read_optional_into(std::optional<T>& out, Read&& read) {
    if (at_null()) {
      out.reset();
      return status(parse_null());
    }
    T value{};
    WICK_TRY(read(value));
    out = std::move(value);
    return {};
  }
  Status read_optional_string(std::optional<std::string>& out) {
    return read_optional_into(out, [this](std::string& s) { return read_string(s); });
  }
  // An array; `read_element()` reads each element.
  template <class ReadElement>
  Status read_list(ReadElement&& read_element) {
    if (!open_container('[', "a sequence")) return status(false);
    bool first = true, more = false, ok = true;
    while ((ok = has_next_element(first, more)) && more) {
      if (!(ok = read_element().ok())) break;
    }
    return close_container(ok, ']');
  }
  // An object with text keys; `read_entry(key)` reads the value of each key
  // (`key` is a const std::string&).
  template <class ReadEntry>
  Status read_map(ReadEntry&& read_entry) {
    if (!open_container('{', "a map")) return status(false);
    bool first = true, ok = true, has_key = false;
    std::string key;
    while ((ok = next_key_into(first, has_key, key)) && has_key) {
      if (!(ok = object_colon() && read_entry(static_cast<const std::string&>(key)).ok())) break;
    }
    return close_container(ok, '}');
  }

  struct Field {
    std::string_view name;
    // May be missing from an object (optional or defaulted fields).
    bool optional_in_object;
    // May be missing from the end of an array (defaulted fields only).
    bool optional_in_array;
  };
  // A record named `name` ("RawResponse") with at most 64 `fields` in
  // declared order; `read_field(i)` reads the value of field i.
  template <class ReadField>
  Status read_record(const char* name, std::span<const Field> fields, ReadField&& read_field) {
    const char shape = open_record(name);
    if (shape == '[') {
      bool first = true, ok = true;
      for (std::size_t i = 0; i < fields.size() && ok; ++i) {
        bool more = false;
        if (!(ok = has_next_element(first, more))) break;
        if (more) {
          ok = read_field(i).ok();
        } else if (!fields[i].optional_in_array) {
          ok = short_array(name, fields.size(), i);
        }
      }
      return close_container(ok, ']');
    }
    if (shape != '{') return status(false);
    std::uint64_t seen = 0;
    bool first = true, ok = true;
    std::size_t i = 0;
    while ((ok = next_field(first, fields, seen, i)) && i < fields.size()) {
      if (!(ok = read_field(i).ok())) break;
    }
    if (ok) ok = all_required_seen(fields, seen);
    return close_container(ok, '}');
  }

  // True when the next value (after white space) opens an object.
  bool at_object();

  // Only white space may follow the document.
  Status finish();

 private:
  // What a failed read found, for "invalid type: {}, expected {}".
  struct Number {
    enum Kind { Unsigned, Signed, Float } kind = Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
  };
  // One member of an object being read as compact text: its key, in the
  // input or in `compact_keys_`, and its `"key":value` text in the output.
  struct CompactMember {
    bool key_in_input;
    std::size_t key_at, key_size, text_at, text_size;
  };

  bool at_null();
  bool parse_null() { return eat_ident("null"); }
  std::optional<char> peek() const {
    if (index_ >= in_.size()) return std::nullopt;
    return in_[index_];
  }
  std::optional<char> skip_white_space() {
    while (index_ < in_.size()) {
      const char c = in_[index_];
      if (!is_blank_or_line_end(c)) return c;
      ++index_;
    }
    return std::nullopt;
  }

  // The scanner's own steps return false on failure and leave the
  // positioned message in error_; the reads above hand it on as an Error.
  bool fail_at(std::size_t index, std::string_view message);
  bool fail(std::string_view message) { return fail_at(index_, message); }
  bool fail(const Error& refusal) { return fail(refusal.root_message()); }
  Status status(bool ok) const {
    if (ok) return {};
    return Error(error_);
  }
  bool fail_peek(std::string_view message);
  // Refusals without a position of their own get the current one.
  void set_pending(const Error& refusal);
  bool fix_position();

  bool eat_ident(std::string_view word);
  bool parse_ident(std::string_view rest);
  bool parse_number(bool positive, Number& out);
  // Reads the rest of a string whose quote is consumed. Without escapes
  // `text` views the input between the quotes and `out` is left alone;
  // with them (`escaped`) `out` holds the decoded text and `text` views it.
  bool scan_string(std::string& out, std::string_view& text, bool& escaped);
  bool parse_string(std::string& out);
  bool invalid_type_here(std::string_view expected);
  bool unexpected_of_number(const Number& n, std::string_view expected);
  bool read_unsigned(std::uint64_t max, std::string_view expected, std::uint64_t& out);
  bool enter();
  void leave() { ++remaining_depth_; }
  bool end_list();
  bool end_map();
  bool has_next_element(bool& first, bool& more);
  bool key_start(bool& first, bool& has_key);
  // The next key of an object, decoded into `key` when there is one.
  bool next_key_into(bool& first, bool& has_key, std::string& key);
  // The next key, viewing the input where it holds no escape, else
  // `scratch`.
  bool next_key_view(bool& first, bool& has_key, std::string& scratch, std::string_view& key, bool& escaped);
  bool object_colon();
  bool skip_value();
  bool ignore_number();
  bool ignore_string();

  bool open_container(char bracket, std::string_view expected);
  // '[' or '{' when a record opened, 0 after a failure.
  char open_record(const char* name);
  bool short_array(const char* name, std::size_t fields, std::size_t missing);
  // The index of the next known field (unknown members skipped), or
  // fields.size() at the end of the object.
  bool next_field(bool& first, std::span<const Field> fields, std::uint64_t& seen, std::size_t& index);
  bool all_required_seen(std::span<const Field> fields, std::uint64_t seen);
  // Consumes the closing bracket; after a failure inside the container the
  // failure's message stays, with its position fixed where it is pending.
  bool end_container(bool ok, char bracket);
  Status close_container(bool ok, char bracket);
  bool compact_value(std::string& out);
  bool compact_text_value(std::string& out);
  // The string at the opening quote, in its compact form.
  bool compact_string(std::string& out);
  bool compact_object(std::string& out, bool texts_only);
  // The view of the compact text `compact` of the input read from `start`:
  // the input itself when it reads the same, else a kept copy.
  std::string_view view_of(std::size_t start, const std::string& compact);
  // A copy of `text` that lives as long as the views of the input.
  std::string_view keep(std::string_view text);

  std::string_view in_;
  AnswerTexts* texts_ = nullptr;
  // The store of a reader of plain input, made at its first copy.
  std::unique_ptr<AnswerTexts> own_texts_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
  std::string error_;
  std::optional<std::string> pending_;
  std::string key_scratch_;
  std::string string_scratch_;
  std::string compact_scratch_;
  std::string compact_keys_;
  std::vector<CompactMember> compact_members_;
  std::string reorder_texts_;
  std::vector<std::size_t> reorder_order_;
};

// One whole JSON document as a value (read_value, then finish): the reading
// of the JSON files the plug-in commands send on (events, enrichment tables),
// so that they are refused in the same words as the answers ("trailing
// characters at line 1 column 4").
Result<Json> read_json_document(std::string_view text);

// The same document as its compact text, without a value tree: the text
// to_json_compact writes for read_json_document's value, refused in the same
// words. With `elements`, the document must be an array, and each element's
// text is appended to it instead.
Result<std::string> read_compact_document(std::string_view text);
Status read_compact_elements(std::string_view text, std::vector<std::string>& elements);

// The members of an object held as its compact text: each key with the
// compact text of its value, in the text's order. Anything else gives none.
std::vector<std::pair<std::string, std::string>> compact_object_members(std::string_view compact);

}  // namespace wick
