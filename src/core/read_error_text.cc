/*
 * Each refusal is built by placing the caller's text in a fixed sentence and wrapping that in an
 * Error. Field and variant names are put in backquotes here, and the two refusals of an unknown
 * name add the accepted ones through expected_names.
 */
#include "core/read_error_text.h"

namespace wick {
namespace {

std::string in_backquotes(std::string_view text) { return "`" + std::string(text) + "`"; }

}  // namespace

// One and two names are worded first, so the list form serves three or more; an empty span also
// lands there and gives "one of " with no name after it.
std::string expected_names(std::span<const std::string_view> names) {
  if (names.size() == 1) return in_backquotes(names[0]);
  if (names.size() == 2) return in_backquotes(names[0]) + " or " + in_backquotes(names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += in_backquotes(names[i]);
  }
  return text;
}

// `found` goes in as it stands: the backquotes in "integer `3`" have to come with the caller's
// text.
Error invalid_type_error(std::string_view found, std::string_view expected) {
  return Error("invalid type: " + std::string(found) + ", expected " + std::string(expected));
}

Error invalid_value_error(std::string_view found, std::string_view expected) {
  return Error("invalid value: " + std::string(found) + ", expected " + std::string(expected));
}

Error invalid_length_error(std::size_t length, std::string_view expected) {
  return Error("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

Error missing_field_error(std::string_view field) { return Error("missing field " + in_backquotes(field)); }

Error duplicate_field_error(std::string_view field) { return Error("duplicate field " + in_backquotes(field)); }

Error unknown_field_error(std::string_view field, std::span<const std::string_view> expected) {
  return Error("unknown field " + in_backquotes(field) + ", expected " + expected_names(expected));
}

Error unknown_variant_error(std::string_view name, std::span<const std::string_view> expected) {
  return Error("unknown variant " + in_backquotes(name) + ", expected " + expected_names(expected));
}

}  // namespace wick
