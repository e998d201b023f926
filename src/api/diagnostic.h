// One finding of a check of the spec, as the server's validation returns it
// and as the offline checks build it. Read from JSON by member name (object
// form) or by position (array form); never written as JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

enum class Level { Syntax, Spec, Schema, Sandbox };
enum class Severity { Error, Warning, Info };

// The lower-case names: "syntax", "spec", ...; "error", "warning", "info".
std::string_view level_name(Level level);
std::string_view severity_name(Severity severity);

struct Diagnostic {
  Level level = Level::Syntax;
  Severity severity = Severity::Error;
  std::string code;  // dotted: family.name
  std::string message;
  std::optional<std::string> file;
  std::optional<std::string> path;  // key path inside the file's document
  std::optional<std::uint32_t> line;
  std::optional<std::string> host;
  std::optional<std::string> agent_kind;  // free text
  std::optional<std::string> agent_version;
  std::optional<std::string> artifact_hash;

  bool operator==(const Diagnostic&) const = default;
};

// A Level or Severity from a JSON string "name" or a one-member object
// {"name": null}.
Result<Level> read_level(const Json& value);
Result<Severity> read_severity(const Json& value);

// One diagnostic from an object (members by name, unknown ones skipped) or
// an array (fields by position, 4 to 11 elements).
Result<Diagnostic> deserialize_diagnostic(const Json& value);

// An array of diagnostics; the first element that fails fails the whole call.
Result<std::vector<Diagnostic>> deserialize_diagnostics(const Json& value);

}  // namespace wick
