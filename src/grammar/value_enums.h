// The closed sets of words some options accept, and the default texts of
// options whose default is an enumeration value or a number.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agent_kind.h"

namespace wick {

enum class OutputFormat { Table, Json };
// The agent kinds `agent enroll` accepts, in their own order.
enum class EnrollKind { Telegraf, Vector, Logstash, GlimmerwickAgent };
enum class ReviewDecision { Approve, Reject, Comment };

// Each enumeration: its values in declaration order and their command-line
// names.
template <class E>
struct ValueEnum;

template <>
struct ValueEnum<OutputFormat> {
  static constexpr std::array<OutputFormat, 2> values = {OutputFormat::Table, OutputFormat::Json};
  static constexpr std::array<std::string_view, 2> names = {"table", "json"};
  static std::string_view name(OutputFormat v) { return names[static_cast<std::size_t>(v)]; }
};
template <>
struct ValueEnum<EnrollKind> {
  static constexpr std::array<EnrollKind, 4> values = {EnrollKind::Telegraf, EnrollKind::Vector, EnrollKind::Logstash,
                                                       EnrollKind::GlimmerwickAgent};
  static constexpr std::array<std::string_view, 4> names = {"telegraf", "vector", "logstash", "glimmerwick-agent"};
  static std::string_view name(EnrollKind v) { return names[static_cast<std::size_t>(v)]; }
};
template <>
struct ValueEnum<ReviewDecision> {
  static constexpr std::array<ReviewDecision, 3> values = {ReviewDecision::Approve, ReviewDecision::Reject,
                                                           ReviewDecision::Comment};
  static constexpr std::array<std::string_view, 3> names = {"approve", "reject", "comment"};
  static std::string_view name(ReviewDecision v) { return names[static_cast<std::size_t>(v)]; }
};
template <>
struct ValueEnum<AgentKind> {
  static constexpr const std::array<AgentKind, 5>& values = kAgentKinds;
  static std::string_view name(AgentKind v) { return fmt_agent_kind(v); }
};

template <class E>
std::string_view value_name(E value) {
  return ValueEnum<E>::name(value);
}

// The names in declaration order, as the invalid-value error, the help and
// the registry list them.
template <class E>
std::vector<std::string> possible_value_names() {
  std::vector<std::string> out;
  for (E v : ValueEnum<E>::values) out.emplace_back(value_name(v));
  return out;
}

// The value of exactly that name (case-sensitive).
template <class E>
std::optional<E> parse_value(std::string_view text) {
  for (E v : ValueEnum<E>::values) {
    if (value_name(v) == text) return v;
  }
  return std::nullopt;
}

// Defaults written as text only once per process.
enum class DefaultText {
  Output,              // `--output`: table
  CatalogSearchKind,   // `catalog search --kind`: telegraf
  VectorPrecedence,    // `import vector|filebeat|winlogbeat --precedence`: 400
  LogstashPrecedence,  // `import logstash --precedence`: 400
  TelegrafPrecedence,  // `import telegraf --precedence`: 400
  LogLimit,            // `log --limit`: 20
};

// Computed on first use and kept for the rest of the process.
const std::string& default_value_text(DefaultText which);

}  // namespace wick
