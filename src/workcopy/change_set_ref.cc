/*
 * Writes a change-set reference as JSON and reads it, or a lone 64-bit integer, from the start of
 * a JSON text. Reading goes through the parser's events instead of a finished JSON tree: run_sax
 * feeds them to a handler that starts out refusing every kind of value, and each reader overrides
 * just the events it accepts. A handler keeps its state from event to event, so each read needs a
 * fresh one. Its result counts only once run_sax has returned without an error.
 */
#include "workcopy/change_set_ref.h"

#include <limits>

#include "core/json.h"
#include "core/json_read_error.h"
#include "core/object_id.h"

namespace wick {
namespace {

constexpr std::string_view kChangeSetRefExpected = "struct ChangeSetRef";

// The text of an nlohmann parse error without its "[json.exception...] " tag.
std::string parse_error_text(const nlohmann::detail::exception& error) {
  std::string text = error.what();
  const auto tag_end = text.find("] ");
  return tag_end == std::string::npos ? text : text.substr(tag_end + 2);
}

Result<std::int64_t> integer_of_unsigned(std::uint64_t value) {
  // The parser reports integers without a minus sign as unsigned, so 9223372036854775808 gets this
  // far; a plain cast would turn it into a negative number.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return invalid_value_error("integer `" + std::to_string(value) + "`", "i64");
  }
  return static_cast<std::int64_t>(value);
}

// Shared by the two readers: a SAX handler that turns every event it does
// not override into a wrong-type error, and a parse error into its text.
struct StrictSax : nlohmann::json_sax<Json> {
  std::optional<Error> error;
  std::string expected;

  explicit StrictSax(std::string expected_text) : expected(std::move(expected_text)) {}

  bool fail(Error e) {
    // Returning false makes the parser stop, and the first error stored is not replaced by a later
    // one.
    if (!error) error = std::move(e);
    return false;
  }
  bool wrong(std::string_view unexpected) { return fail(invalid_type_error(unexpected, expected)); }

  bool null() override { return wrong("null"); }
  bool boolean(bool v) override { return wrong(v ? "boolean `true`" : "boolean `false`"); }
  bool number_integer(number_integer_t v) override { return wrong("integer `" + std::to_string(v) + "`"); }
  bool number_unsigned(number_unsigned_t v) override { return wrong("integer `" + std::to_string(v) + "`"); }
  bool number_float(number_float_t v, const string_t&) override { return wrong(unexpected_text(Json(v))); }
  bool string(string_t& v) override { return wrong(unexpected_text(Json(v))); }
  bool binary(binary_t&) override { return wrong("bytes"); }
  bool start_object(std::size_t) override { return wrong("map"); }
  bool key(string_t&) override { return wrong("map"); }
  bool end_object() override { return wrong("map"); }
  bool start_array(std::size_t) override { return wrong("sequence"); }
  bool end_array() override { return wrong("sequence"); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return fail(Error(parse_error_text(e)));
  }
};

// Reads one value from the start of the text with `sax`; the first error
// wins, whether the handler's or the parser's.
Status run_sax(std::string_view text, StrictSax& sax) {
  // The last argument turns off the check for the end of the text, so what follows the value, as
  // in "null, ...", is no error.
  const bool ok = Json::sax_parse(text.begin(), text.end(), &sax, Json::input_format_t::json, false);
  // Looked at before `ok`, which is false for a handler's refusal too and would hide the precise
  // message behind the general one.
  if (sax.error) return *sax.error;
  if (!ok) return Error("invalid JSON text");
  return {};
}

// Needs both integer events: negative numbers arrive as signed, the others as unsigned. Everything
// else, 1.5 or 1e3 included, falls to the inherited refusals.
struct NumberSax : StrictSax {
  std::int64_t value = 0;
  NumberSax() : StrictSax("i64") {}
  bool number_integer(number_integer_t v) override {
    value = v;
    return true;
  }
  bool number_unsigned(number_unsigned_t v) override {
    auto read = integer_of_unsigned(v);
    if (!read) return fail(std::move(read).error());
    value = *read;
    return true;
  }
};

// Reads a change-set reference event by event, so that a repeated member is
// seen (a parsed JSON object would keep only one of them).
struct RefSax : StrictSax {
  // None lasts until the first event, which settles the form for the whole read.
  enum class Form { None, Null, Object, Array };
  enum Field { kId, kNumber, kState };
  enum class Target { Field, Skip, Failed };

  Form form = Form::None;
  ChangeSetRef ref;
  // Indexed by Field and filled by key(), so it serves the object form; the array form counts
  // `elements` instead.
  bool seen[3] = {false, false, false};
  std::optional<Field> field;  // what the next value fills
  bool skip_next = false;      // the next value belongs to an unknown member
  int skip_depth = 0;          // > 0 inside a skipped container
  std::size_t elements = 0;    // array form: elements read

  RefSax() : StrictSax(std::string(kChangeSetRefExpected)) {}

  // Where a value at the reference's own level goes.
  Target begin_value() {
    if (form == Form::Object) {
      // In an object key() has already chosen the field or asked for a skip. The flag is cleared
      // here so that it drops one value and no more.
      if (!skip_next) return Target::Field;
      skip_next = false;
      return Target::Skip;
    }
    // Three elements are already taken, so a fourth is reported as length 4.
    if (elements >= 3) {
      fail(invalid_length_error(elements + 1, "fewer elements in array"));
      return Target::Failed;
    }
    // The position picks the field: 0 is the id, 1 the number, 2 the state, in the order Field
    // declares them.
    field = static_cast<Field>(elements++);
    return Target::Field;
  }

  std::string_view expected_for_field() const { return field == kNumber ? "i64" : "a string"; }

  // Takes every scalar event. As the whole text, null is the one scalar accepted; inside the
  // reference the value must fit the field it lands on.
  bool take(const Json& value) {
    if (form == Form::None) {
      if (!value.is_null()) return wrong(unexpected_text(value));
      form = Form::Null;
      return true;
    }
    // Must come before begin_value, or the scalars inside a skipped container would be taken for
    // members of the reference.
    if (skip_depth > 0) return true;
    switch (begin_value()) {
      case Target::Failed:
        return false;
      case Target::Skip:
        return true;
      case Target::Field:
        break;
    }
    // is_number_integer holds for signed and unsigned values but not for floats, so 12.0 is
    // refused as a number.
    const bool fits = *field == kId       ? value.is_string()
                      : *field == kNumber ? value.is_number_integer()
                                          : value.is_string() || value.is_null();
    if (!fits) return fail(invalid_type_error(unexpected_text(value), expected_for_field()));
    if (*field == kId) {
      // An id read back passes the check a reply's id passes: "." or ".."
      // would send the next request to the collection or its parent. The
      // empty text is a record without an id.
      const std::string& id = value.get_ref<const std::string&>();
      if (!id.empty() && !is_object_id(id)) {
        return fail(Error(
            ChangeSetIdRefused(invalid_value_error(unexpected_text(value), "a change-set id that names an object"))));
      }
      ref.id = id;
    } else if (*field == kState) {
      // A null state reads the same as a state left out.
      ref.state = value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
    } else if (value.is_number_unsigned()) {
      auto number = integer_of_unsigned(value.get<std::uint64_t>());
      if (!number) return fail(std::move(number).error());
      ref.number = *number;
    } else {
      ref.number = value.get<std::int64_t>();
    }
    return true;
  }

  // The first container is the reference itself. A later one is either skipped or an error, as
  // none of the three fields holds a map or a sequence.
  bool open(Form container, std::string_view unexpected) {
    if (form == Form::None) {
      form = container;
      return true;
    }
    // Depth counts nested containers so that the matching end is found: `"x":{"id":[1,{}]}` goes
    // 1, 2, 3 and back to 0, where the reference's own members go on.
    if (skip_depth > 0) {
      ++skip_depth;
      return true;
    }
    switch (begin_value()) {
      case Target::Failed:
        return false;
      case Target::Skip:
        skip_depth = 1;
        return true;
      case Target::Field:
        break;
    }
    return fail(invalid_type_error(unexpected, expected_for_field()));
  }

  // Serves the end of both containers. Outside a skipped one, the only container that can close is
  // the reference, so this is where missing parts are noticed.
  bool close() {
    if (skip_depth > 0) {
      --skip_depth;
      return true;
    }
    if (form == Form::Array) {
      // Two elements are enough, because the state may be left out; more than three were refused
      // on the way in.
      if (elements < 2) return fail(invalid_length_error(elements, "struct ChangeSetRef with 3 elements"));
      return true;
    }
    if (!seen[kId]) return fail(missing_field_error("id"));
    if (!seen[kNumber]) return fail(missing_field_error("number"));
    return true;
  }

  bool key(string_t& name) override {
    // Names inside a skipped container are not the reference's, so an "id" there neither fills a
    // field nor counts as repeated.
    if (skip_depth > 0) return true;
    static constexpr std::string_view kNames[] = {"id", "number", "state"};
    for (int i = 0; i < 3; ++i) {
      if (name != kNames[i]) continue;
      // Marked when the name is read, not when its value is, so a state given first as null still
      // counts as seen.
      if (seen[i]) return fail(duplicate_field_error(name));
      seen[i] = true;
      field = static_cast<Field>(i);
      skip_next = false;
      return true;
    }
    skip_next = true;
    return true;
  }

  // Each scalar becomes a Json that keeps its kind; take() relies on that to tell unsigned
  // integers, which need the range check, from signed ones.
  bool null() override { return take(nullptr); }
  bool boolean(bool v) override { return take(v); }
  bool number_integer(number_integer_t v) override { return take(v); }
  bool number_unsigned(number_unsigned_t v) override { return take(v); }
  bool number_float(number_float_t v, const string_t&) override { return take(v); }
  bool string(string_t& v) override { return take(v); }
  bool start_object(std::size_t) override { return open(Form::Object, "map"); }
  bool start_array(std::size_t) override { return open(Form::Array, "sequence"); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
};

}  // namespace

Json write_change_set_ref(const ChangeSetRef& ref) {
  Json out = Json::object();
  out["id"] = ref.id;
  out["number"] = ref.number;
  // Left out instead of written as null; the reader accepts both.
  if (ref.state) out["state"] = *ref.state;
  return out;
}

Result<std::optional<ChangeSetRef>> read_change_set_ref(std::string_view json_text) {
  RefSax sax;
  WICK_TRY(run_sax(json_text, sax));
  // Null leaves `ref` at its defaults, so the form is what tells "no reference" from a reference.
  if (sax.form == RefSax::Form::Null) return std::optional<ChangeSetRef>();
  return std::optional<ChangeSetRef>(std::move(sax.ref));
}

Result<std::int64_t> read_base_info_number(std::string_view json_text) {
  NumberSax sax;
  WICK_TRY(run_sax(json_text, sax));
  return sax.value;
}

}  // namespace wick
