#include "api/diagnostic_reader.h"

#include <array>
#include <limits>

#include "core/json.h"
#include "core/json_read_error.h"

namespace wick {
namespace {

// The field names in declaration order, which is also the positional order.
constexpr std::array<std::string_view, 11> kFields = {"level",      "severity",      "code",         "message",
                                                      "file",       "path",          "line",         "host",
                                                      "agent_kind", "agent_version", "artifact_hash"};
constexpr std::size_t kRequiredFields = 4;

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

// Reads field number `index` (declaration order) from `value` into `out`.
Status read_field(std::size_t index, const Json& value, Diagnostic& out) {
  switch (index) {
    case 0: {
      WICK_ASSIGN(out.level, read_level(value));
      return {};
    }
    case 1: {
      WICK_ASSIGN(out.severity, read_severity(value));
      return {};
    }
    case 2: {
      WICK_ASSIGN(out.code, read_text(value));
      return {};
    }
    case 3: {
      WICK_ASSIGN(out.message, read_text(value));
      return {};
    }
    case 4: {
      WICK_ASSIGN(out.file, read_optional_text(value));
      return {};
    }
    case 5: {
      WICK_ASSIGN(out.path, read_optional_text(value));
      return {};
    }
    case 6: {
      WICK_ASSIGN(out.line, read_optional_line(value));
      return {};
    }
    case 7: {
      WICK_ASSIGN(out.host, read_optional_text(value));
      return {};
    }
    case 8: {
      WICK_ASSIGN(out.agent_kind, read_optional_text(value));
      return {};
    }
    case 9: {
      WICK_ASSIGN(out.agent_version, read_optional_text(value));
      return {};
    }
    default: {
      WICK_ASSIGN(out.artifact_hash, read_optional_text(value));
      return {};
    }
  }
}

Result<Diagnostic> read_object_form(const Json& object) {
  Diagnostic out;
  // A parsed JSON object holds each name once, so there is no repeated member
  // to refuse here.
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const auto it = object.find(kFields[i]);
    if (it != object.end()) WICK_TRY(read_field(i, *it, out));
  }
  // Missing required fields are looked at after every member has been read.
  for (std::size_t i = 0; i < kRequiredFields; ++i) {
    if (!object.contains(kFields[i])) return missing_field_error(kFields[i]);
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
  for (std::size_t i = 0; i < array.size(); ++i) WICK_TRY(read_field(i, array[i], out));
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
  // The value of field number `index` (declaration order), or nullptr.
  const auto field = [&value](std::size_t index) -> const Json* {
    if (value.is_object()) {
      const auto it = value.find(kFields[index]);
      return it == value.end() ? nullptr : &*it;
    }
    if (value.is_array() && index < value.size()) return &value[index];
    return nullptr;
  };
  const auto text = [&field](std::size_t index) -> std::optional<std::string> {
    const Json* member = field(index);
    if (member == nullptr) return std::nullopt;
    auto read = read_optional_text(*member);
    return read ? std::move(read).value() : std::nullopt;
  };
  DiagnosticMembers members;
  if (const Json* level = field(0)) {
    if (auto read = read_level(*level)) members.level = *read;
  }
  if (const Json* severity = field(1)) {
    if (auto read = read_severity(*severity)) members.severity = *read;
  }
  members.code = text(2);
  members.message = text(3);
  members.file = text(4);
  members.path = text(5);
  if (const Json* line = field(6)) {
    if (auto read = read_optional_line(*line)) members.line = *read;
  }
  members.host = text(7);
  members.agent_kind = text(8);
  members.agent_version = text(9);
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
