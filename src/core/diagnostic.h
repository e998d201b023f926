// One finding of a check of the spec, as the server's validation returns it
// (read in api/diagnostic_reader.h) and as the offline checks build it.
// Never written as JSON.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wick {

enum class Level { Syntax, Spec, Schema, Sandbox };
enum class Severity { Error, Warning, Info };

// The lower-case names, in the order of the enumerators.
inline constexpr std::array<std::string_view, 4> kLevelNames = {"syntax", "spec", "schema", "sandbox"};
inline constexpr std::array<std::string_view, 3> kSeverityNames = {"error", "warning", "info"};

inline std::string_view level_name(Level level) { return kLevelNames[static_cast<std::size_t>(level)]; }
inline std::string_view severity_name(Severity severity) { return kSeverityNames[static_cast<std::size_t>(severity)]; }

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

// What of a diagnostic that does not read as a whole reads member by
// member, each by its own rule: absent where the member is missing or does
// not read.
struct DiagnosticMembers {
  std::optional<Level> level;
  std::optional<Severity> severity;
  std::optional<std::string> code;
  std::optional<std::string> message;
  std::optional<std::string> file;
  std::optional<std::string> path;
  std::optional<std::uint32_t> line;
  std::optional<std::string> host;
  std::optional<std::string> agent_kind;
  std::optional<std::string> agent_version;

  bool operator==(const DiagnosticMembers&) const = default;
};

// A diagnostic of a reply that did not read as one: which it was
// ("diagnostic 2", counted from 1, or "diagnostics" for a value that is no
// list), the reader's refusal and what of it reads. It may have been an
// error.
struct UnreadableDiagnostic {
  std::string which;
  std::string reason;
  DiagnosticMembers members;

  bool operator==(const UnreadableDiagnostic&) const = default;
};

}  // namespace wick
