#include "api/diagnostic_reader.h"

#include <array>
#include <limits>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "core/json_read_error.h"

namespace wick {
namespace {

// A unit enumeration read from "name" or {"name": null}.
template <class Enum, std::size_t N>
Result<Enum> read_variant(const Json& value, const std::array<std::string_view, N>& names) {
  const std::string* name = nullptr;
  const Json* payload = nullptr;
  if (value.is_string()) {
    name = &value.get_ref<const std::string&>();
  } else if (value.is_object()) {
    if (value.size() != 1) return invalid_value_error("map", "map with a single key");
    name = &value.begin().key();
    payload = &value.begin().value();
  } else {
    return invalid_type_error(unexpected_text(value), "string or map");
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (*name != names[i]) continue;
    if (payload != nullptr && !payload->is_null()) {
      return invalid_type_error(unexpected_text(*payload), "unit variant");
    }
    return static_cast<Enum>(i);
  }
  return unknown_variant_error(*name, names);
}

Result<std::string> read_text(const Json& value) {
  if (!value.is_string()) return invalid_type_error(unexpected_text(value), "a string");
  return value.get<std::string>();
}

Result<std::optional<std::string>> read_optional_text(const Json& value) {
  if (value.is_null()) return std::optional<std::string>();
  WICK_ASSIGN(auto text, read_text(value));
  return std::optional<std::string>(std::move(text));
}

Result<std::optional<std::uint32_t>> read_optional_line(const Json& value) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  if (value.is_null()) return std::optional<std::uint32_t>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > kMax) return invalid_value_error(unexpected_text(value), "u32");
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(n));
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n < 0 || n > static_cast<std::int64_t>(kMax)) return invalid_value_error(unexpected_text(value), "u32");
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(n));
  }
  return invalid_type_error(unexpected_text(value), "u32");
}

// Reads `value` by `Read` into the member `InDiagnostic` of a diagnostic.
template <auto Read, auto InDiagnostic>
Status read_member(const Json& value, Diagnostic& out) {
  WICK_ASSIGN(out.*InDiagnostic, Read(value));
  return {};
}

// Reads `value` by the same rule into the member `InMembers`, which stays
// absent when the value does not read.
template <auto Read, auto InMembers>
void keep_member(const Json& value, DiagnosticMembers& out) {
  if (auto read = Read(value)) out.*InMembers = std::move(read).value();
}

// A field of a diagnostic: its name, the rule its value reads by, into a
// Diagnostic and into DiagnosticMembers (`keep` is null for a field those
// do not hold). Both readers go through one table, so that a field has the
// same name, rule and position in each.
struct FieldRule {
  std::string_view name;
  Status (*read)(const Json& value, Diagnostic& out);
  void (*keep)(const Json& value, DiagnosticMembers& out);
};

template <auto Read, auto InDiagnostic, auto InMembers = nullptr>
constexpr FieldRule field(std::string_view name) {
  if constexpr (InMembers == nullptr) {
    return {name, &read_member<Read, InDiagnostic>, nullptr};
  } else {
    return {name, &read_member<Read, InDiagnostic>, &keep_member<Read, InMembers>};
  }
}

// The fields in declaration order, which is also the positional order; the
// first kRequiredFields must be present.
constexpr std::array<FieldRule, 11> kFields = {
    field<read_level, &Diagnostic::level, &DiagnosticMembers::level>("level"),
    field<read_severity, &Diagnostic::severity, &DiagnosticMembers::severity>("severity"),
    field<read_text, &Diagnostic::code, &DiagnosticMembers::code>("code"),
    field<read_text, &Diagnostic::message, &DiagnosticMembers::message>("message"),
    field<read_optional_text, &Diagnostic::file, &DiagnosticMembers::file>("file"),
    field<read_optional_text, &Diagnostic::path, &DiagnosticMembers::path>("path"),
    field<read_optional_line, &Diagnostic::line, &DiagnosticMembers::line>("line"),
    field<read_optional_text, &Diagnostic::host, &DiagnosticMembers::host>("host"),
    field<read_optional_text, &Diagnostic::agent_kind, &DiagnosticMembers::agent_kind>("agent_kind"),
    field<read_optional_text, &Diagnostic::agent_version, &DiagnosticMembers::agent_version>("agent_version"),
    field<read_optional_text, &Diagnostic::artifact_hash>("artifact_hash"),
};
constexpr std::size_t kRequiredFields = 4;

// The value of field number `index` in an object (by name) or an array (by
// position), or nullptr.
const Json* field_value(const Json& value, std::size_t index) {
  if (value.is_object()) {
    const auto it = value.find(kFields[index].name);
    return it == value.end() ? nullptr : &*it;
  }
  if (value.is_array() && index < value.size()) return &value[index];
  return nullptr;
}

Result<Diagnostic> read_object_form(const Json& object) {
  Diagnostic out;
  // A parsed JSON object holds each name once, so there is no repeated member
  // to refuse here.
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (const Json* member = field_value(object, i)) WICK_TRY(kFields[i].read(*member, out));
  }
  // Missing required fields are looked at after every member has been read.
  for (std::size_t i = 0; i < kRequiredFields; ++i) {
    if (!object.contains(kFields[i].name)) return missing_field_error(kFields[i].name);
  }
  return out;
}

Result<Diagnostic> read_positional_form(const Json& array) {
  if (array.size() < kRequiredFields) {
    return invalid_length_error(array.size(), "struct Diagnostic with 11 elements");
  }
  if (array.size() > kFields.size()) {
    return invalid_length_error(array.size(), "fewer elements in array");
  }
  Diagnostic out;
  for (std::size_t i = 0; i < array.size(); ++i) WICK_TRY(kFields[i].read(array[i], out));
  return out;
}

}  // namespace

Result<Level> read_level(const Json& value) { return read_variant<Level>(value, kLevelNames); }

Result<Severity> read_severity(const Json& value) { return read_variant<Severity>(value, kSeverityNames); }

Result<Diagnostic> deserialize_diagnostic(const Json& value) {
  if (value.is_object()) return read_object_form(value);
  if (value.is_array()) return read_positional_form(value);
  return invalid_type_error(unexpected_text(value), "struct Diagnostic");
}

DiagnosticMembers read_diagnostic_members(const Json& value) {
  DiagnosticMembers members;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const Json* member = field_value(value, i);
    if (member != nullptr && kFields[i].keep != nullptr) kFields[i].keep(*member, members);
  }
  return members;
}

Result<std::vector<Diagnostic>> deserialize_diagnostics(const Json& value) {
  if (!value.is_array()) return invalid_type_error(unexpected_text(value), "a sequence");
  std::vector<Diagnostic> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    WICK_ASSIGN(auto diagnostic, deserialize_diagnostic(element));
    out.push_back(std::move(diagnostic));
  }
  return out;
}

}  // namespace wick
