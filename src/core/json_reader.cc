#include "core/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/json_scan.h"
#include "core/streamed_items.h"
#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

// One pass over the text, each value written in place into the tree:
// object members go in at the end of their map, the place of members that
// come sorted, as servers write them. Recursion is bounded by the nesting
// bound.
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : json_(text), at_(text.data()), end_(text.data() + text.size()) {}

  bool document(Json& out) {
    skip_blanks();
    if (!value(out, 0)) return false;
    return at_text_end();
  }

  // An object whose array member `streamed`, if any, is not kept:
  // `read_item` reads each of its elements, at the element's first byte.
  // Where `streamed` is named again, `on_repeat` takes back what was handed
  // on, and the last one counts.
  template <class ReadItem>
  bool streamed_object(Json& out, std::string_view streamed, const ReadItem& read_item,
                       const std::function<void()>& on_repeat) {
    skip_blanks();
    if (at_ == end_ || *at_ != '{') return false;
    ++at_;
    out = Json::object();
    auto& members = *out.get_ptr<Json::object_t*>();
    bool items_read = false;
    const bool read = elements('}', [&] {
      std::string key;
      if (!member_key(key)) return false;
      if (key != streamed) return member(members, std::move(key), 1);
      if (items_read) {
        on_repeat();
        members.erase(key);
      }
      items_read = true;
      if (at_ != end_ && *at_ == '[') {
        // The array stays a member, empty, so that the object says it had one.
        members.emplace(std::move(key), Json::array());
        return streamed_array(read_item);
      }
      return member(members, std::move(key), 1);
    });
    if (!read) return false;
    return at_text_end();
  }

 private:
  bool value(Json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return depth < kMaxJsonDepth && object(out, depth + 1);
      case '[':
        return depth < kMaxJsonDepth && array(out, depth + 1);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        if (!word("true")) return false;
        out = true;
        return true;
      case 'f':
        if (!word("false")) return false;
        out = false;
        return true;
      case 'n':
        return word("null");
      default:
        return number(out);
    }
  }

  bool object(Json& out, int depth) {
    ++at_;
    out = Json::object();
    auto& members = *out.get_ptr<Json::object_t*>();
    return elements('}', [&] {
      std::string key;
      return member_key(key) && member(members, std::move(key), depth);
    });
  }

  // A member's key and the colon after it, at the key's opening quote.
  bool member_key(std::string& key) {
    if (at_ == end_ || *at_ != '"' || !string(key)) return false;
    skip_blanks();
    if (at_ == end_ || *at_ != ':') return false;
    ++at_;
    skip_blanks();
    return true;
  }

  // The member's value, into `members` at the end, the place of members
  // that come sorted, as servers write them.
  bool member(Json::object_t& members, std::string key, int depth) {
    const std::size_t before = members.size();
    auto member = members.emplace_hint(members.end(), std::move(key), nullptr);
    // A repeated key: its last value counts.
    if (members.size() == before) member->second = nullptr;
    return value(member->second, depth);
  }

  // The elements of an array or the members of an object, just past its
  // opening bracket: `element()` reads each, separated by ',' up to `close`.
  template <class Element>
  bool elements(char close, const Element& element) {
    skip_blanks();
    if (at_ != end_ && *at_ == close) {
      ++at_;
      return true;
    }
    for (;;) {
      if (!element()) return false;
      skip_blanks();
      if (at_ == end_) return false;
      const char c = *at_++;
      if (c == close) return true;
      if (c != ',') return false;
      skip_blanks();
    }
  }

 public:
  // One element of the streamed array, whole.
  bool whole_item(const std::function<void(Json&&)>& on_item) {
    Json element;
    if (!value(element, kItemDepth)) return false;
    on_item(std::move(element));
    return true;
  }

  // One element of the streamed array, read for the members `fields`
  // wants; the others are read only to be checked.
  bool item_fields(StreamedItemFields& fields) {
    fields.begin_item();
    if (!item_members(fields)) return false;
    fields.end_item();
    return true;
  }

 private:
  bool item_members(StreamedItemFields& fields) {
    if (*at_ != '{') {
      Json other;
      return value(other, kItemDepth);
    }
    ++at_;
    return elements('}', [&] {
      std::string_view key;
      if (at_ == end_ || *at_ != '"' || !string_text(key, key_)) return false;
      skip_blanks();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      skip_blanks();
      const int index = fields.wanted(key);
      if (index >= 0 && at_ != end_ && *at_ == '"') {
        std::string_view text;
        if (!string_text(text, text_)) return false;
        fields.string_member(index, text);
      } else if (index >= 0 && at_ != end_ && *at_ == '{' && string_pairs()) {
        fields.string_pairs_member(index, pairs_);
      } else {
        Json member;
        if (!value(member, kItemDepth + 1)) return false;
        if (index >= 0) fields.value_member(index, std::move(member));
      }
      return true;
    });
  }

  // The streamed array (nesting depth 2), at its '['.
  template <class ReadItem>
  bool streamed_array(const ReadItem& read_item) {
    ++at_;
    return elements(']', [&] { return at_ != end_ && read_item(); });
  }

  bool array(Json& out, int depth) {
    ++at_;
    out = Json::array();
    auto& items = *out.get_ptr<Json::array_t*>();
    return elements(']', [&] { return value(items.emplace_back(), depth); });
  }

  // At an object's '{': true, and past it, when its members are strings
  // without escapes in ascending order of their keys, none repeated (labels
  // as servers send them), which then are in pairs_; else false, not moved.
  bool string_pairs() {
    const char* const start = at_;
    pairs_.clear();
    const auto plain_string = [&](std::string_view& out) {
      return at_ != end_ && *at_ == '"' && unescaped_string(out);
    };
    ++at_;
    const bool read = elements('}', [&] {
      std::string_view key;
      std::string_view text;
      if (!plain_string(key) || (!pairs_.empty() && !(pairs_.back().first < key))) return false;
      skip_blanks();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      skip_blanks();
      if (!plain_string(text)) return false;
      pairs_.emplace_back(key, text);
      return true;
    });
    if (!read) at_ = start;
    return read;
  }

  // At the opening quote: the string's text as a view into the JSON text,
  // where it holds no escape. False at an escape and at what is no string.
  bool unescaped_string(std::string_view& out) {
    const JsonStringScan scan = string_scan(pair_scratch_);
    if (scan.failure != JsonScanFailure::kNone || scan.escaped) return false;
    out = scan.text;
    return true;
  }

  // At the opening quote: the string's text, a view into the JSON text
  // where it holds no escape, else decoded into `scratch`.
  bool string_text(std::string_view& out, std::string& scratch) {
    const JsonStringScan scan = string_scan(scratch);
    if (scan.failure != JsonScanFailure::kNone) return false;
    out = scan.text;
    return true;
  }

  // At the opening quote; the string's text into `out`.
  bool string(std::string& out) {
    const JsonStringScan scan = string_scan(out);
    if (scan.failure != JsonScanFailure::kNone) return false;
    if (!scan.escaped) out.assign(scan.text);
    return true;
  }

  // At the opening quote; past the string when it is one.
  JsonStringScan string_scan(std::string& decoded) {
    const JsonStringScan scan = scan_json_string(json_, offset() + 1, decoded);
    if (scan.failure == JsonScanFailure::kNone) at_ = json_.data() + scan.end;
    return scan;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, typed as nlohmann's
  // reader types it: without fraction and exponent a negative number is a
  // signed integer, "-0" the float -0.0, any other an unsigned integer.
  bool number(Json& out) {
    const char* start = at_;
    const bool negative = at_ != end_ && *at_ == '-';
    if (negative) ++at_;
    const char* digits = at_;
    const JsonNumberScan scan = scan_json_number(json_, offset());
    if (scan.failure != JsonScanFailure::kNone) return false;
    at_ = json_.data() + scan.end;
    const std::size_t digit_count = scan.integer_end - offset(digits);
    if (scan.is_float) {
      double value = 0;
      const auto [end, error] = std::from_chars(start, at_, value);
      // Out of range: the full reader decides what such a number is.
      if (error != std::errc() || end != at_ || !std::isfinite(value)) return false;
      out = value;
      return true;
    }
    if (digit_count > 18) return long_integer(out, start, digits, negative);
    std::uint64_t magnitude = 0;
    for (const char* d = digits; d != at_; ++d) magnitude = magnitude * 10 + static_cast<std::uint64_t>(*d - '0');
    if (!negative) {
      out = magnitude;
    } else if (magnitude == 0) {
      out = -0.0;
    } else {
      out = -static_cast<std::int64_t>(magnitude);
    }
    return true;
  }

  // An integer of 19 digits or more, at its end, typed as nlohmann's reader
  // types it: a signed (negative) or unsigned integer where it fits, else
  // the float nearest it; one past the double range is left to the full
  // reader.
  bool long_integer(Json& out, const char* start, const char* digits, bool negative) {
    if (negative) {
      std::int64_t value = 0;
      if (const auto [end, error] = std::from_chars(start, at_, value); error == std::errc() && end == at_) {
        out = value;
        return true;
      }
    } else {
      std::uint64_t value = 0;
      if (const auto [end, error] = std::from_chars(digits, at_, value); error == std::errc() && end == at_) {
        out = value;
        return true;
      }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(start, at_, value);
    if (error != std::errc() || end != at_ || !std::isfinite(value)) return false;
    out = value;
    return true;
  }

  // Past the value, only blanks up to the end of the text or a NUL byte,
  // which ends it for the full reader too.
  bool at_text_end() {
    skip_blanks();
    return at_ == end_ || *at_ == '\0';
  }

  bool word(std::string_view text) {
    if (static_cast<std::size_t>(end_ - at_) < text.size() || std::string_view(at_, text.size()) != text) return false;
    at_ += text.size();
    return true;
  }

  void skip_blanks() {
    while (at_ != end_ && is_blank_or_line_end(*at_)) ++at_;
  }

  // The depth an element of the streamed array is read at: inside the
  // object and the array.
  static constexpr int kItemDepth = 2;

  std::size_t offset(const char* at) const { return static_cast<std::size_t>(at - json_.data()); }
  std::size_t offset() const { return offset(at_); }

  const std::string_view json_;
  const char* at_;
  const char* end_;
  // Reused for the keys and texts of item_fields.
  std::string key_;
  std::string text_;
  // What the check of a string for escapes decodes, and drops.
  std::string pair_scratch_;
  std::vector<std::pair<std::string_view, std::string_view>> pairs_;
};

// Builds the value through nlohmann's DOM builder while counting open
// containers; refusing the 128th stops the (iterative) parser at once.
// Also reads numbers the way server bodies are read elsewhere: "-0" is the
// float -0.0, and a float outside the double range is not a number.
class BoundedSax {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit BoundedSax(Json& result) : dom_(result, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) {
    // The lexer reports only negative literals as signed: a signed zero is "-0".
    if (v == 0) return dom_.number_float(-0.0, "-0");
    return dom_.number_integer(v);
  }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return std::isfinite(v) && dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
  bool key(string_t& v) { return dom_.key(v); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  bool enter() { return ++depth_ <= kMaxJsonDepth; }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int depth_ = 0;
};

}  // namespace

std::optional<Json> read_json_quickly(std::string_view text) {
  Json result;
  if (!QuickReader(text).document(result)) return std::nullopt;
  return result;
}

std::optional<Json> read_streamed_object_quickly(std::string_view text, std::string_view member,
                                                 const std::function<void(Json&& item)>& on_item,
                                                 const std::function<void()>& on_repeat) {
  Json object;
  QuickReader reader(text);
  if (!reader.streamed_object(
          object, member, [&] { return reader.whole_item(on_item); }, on_repeat)) {
    return std::nullopt;
  }
  return object;
}

std::optional<Json> read_streamed_object_quickly(std::string_view text, std::string_view member,
                                                 StreamedItemFields& fields, const std::function<void()>& on_repeat) {
  Json object;
  QuickReader reader(text);
  if (!reader.streamed_object(
          object, member, [&] { return reader.item_fields(fields); }, on_repeat)) {
    return std::nullopt;
  }
  return object;
}

std::optional<Json> read_json_fully(std::string_view text) {
  // nlohmann skips a leading byte order mark; a JSON text has none.
  if (text.starts_with(kUtf8ByteOrderMark)) return std::nullopt;
  Json result;
  BoundedSax sax(result);
  try {
    if (!Json::sax_parse(text.begin(), text.end(), &sax)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (result.is_discarded()) return std::nullopt;
  return result;
}

}  // namespace wick
