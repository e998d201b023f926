/*
 * Checks the source, size bound, removal limit and attributes of a Targets document and appends a
 * finding for each problem. The source is classified first, because the later steps depend on its
 * kind: the query tests run for a connection with an object, and what an attribute value may refer
 * to differs by kind. A finding does not end the run, so one document can report problems from
 * several steps. The address and name tests are pure functions of their text.
 */
#include "checks/target_source.h"

#include <string>

#include "checks/diagnostic_builders.h"
#include "checks/target_set_use.h"
#include "core/glob.h"
#include "core/names.h"
#include "core/text.h"
#include "core/unicode.h"
#include "spec/targets_records.h"

namespace wick {
namespace {

// Query is a connection with an object, Push a connection without one, HostList hosts without an
// object. Conflict covers every other mix and has already been reported by the time a caller sees
// it.
enum class SourceKind { Query, Push, HostList, Conflict };

constexpr std::uint32_t kMaxTargets = 20000;

bool is_column_name(std::string_view text) {
  if (text.empty() || text.size() > 63 || !is_ascii_lower(text[0])) return false;
  for (char c : text) {
    if (!(is_ascii_lower(c) || is_ascii_digit(c) || c == '_')) return false;
  }
  return true;
}

bool is_ipv4_address(std::string_view text) {
  if (text.size() > 15) return false;
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    // Without a further dot the count is npos, which takes the rest of the text as the last part.
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // A zero may stand alone but not lead: `0` passes, `010` fails. At most three characters also
    // keeps the value at 999 or less, so the sum below cannot overflow.
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    int value = 0;
    for (char c : part) {
      if (!is_ascii_digit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // The parts are counted to the end of the text, so `10.0.0` stops at 3 and `10.0.0.0.0` at 5,
  // and both fail here.
  return parts == 4;
}

// The optional fields count as soon as they are set, even to an empty text, while networks and
// networkAttrs count when they hold an entry.
bool any_query_field(const TargetSource& s) {
  return s.networkView || !s.networks.empty() || !s.networkAttrs.empty() || s.name || s.dnsView;
}

SourceKind source_kind(std::string_view file, const TargetSource& s, std::vector<Diagnostic>& out) {
  auto conflict = [&] {
    add_finding(out, file, "targets.source",
                "source names a connection (with an Infoblox query or for pushes) or hosts, not "
                "both",
                "spec.source");
    return SourceKind::Conflict;
  };
  // Reports stray query fields but keeps the kind, so that the attribute values are still tested
  // against it.
  auto query_fields = [&](SourceKind kind) {
    if (any_query_field(s)) {
      add_finding(out, file, "targets.source",
                  "query fields (networkView, networks, networkAttrs, name, dnsView) need an object", "spec.source");
    }
    return kind;
  };
  if (s.connection && s.hosts) return conflict();
  if (s.connection) return s.object ? SourceKind::Query : query_fields(SourceKind::Push);
  if (s.hosts && !s.object) return query_fields(SourceKind::HostList);
  // Reached with neither connection nor hosts, or with an object that has no connection beside it.
  return conflict();
}

// Needs `object` to be set, since it is dereferenced at once; the Query kind guarantees that.
void check_query(std::string_view file, const TargetSource& s, std::vector<Diagnostic>& out) {
  auto query = [&](std::string message, std::string_view path) {
    add_finding(out, file, "targets.query", std::move(message), path);
  };
  if (*s.object == WapiObject::RecordHost) {
    if (s.networkView || !s.networks.empty() || !s.networkAttrs.empty()) {
      query("networkView, networks and networkAttrs are for ipv4address", "spec.source");
    }
    if (!s.name) {
      query("record:host takes a name pattern", "spec.source");
    } else if (auto compiled = compile_glob(*s.name); !compiled) {
      query("name " + quoted(*s.name) + ": " + compiled.error().to_string(), "spec.source.name");
    }
  } else {
    if (s.name || s.dnsView) query("name and dnsView are for record:host", "spec.source");
    // The two sides are equal when both lists are empty or both are filled, so this asks for
    // exactly one of them.
    if (s.networks.empty() == s.networkAttrs.empty()) {
      query("ipv4address takes networks or networkAttrs", "spec.source");
    }
    for (const std::string& network : s.networks) {
      if (!is_ipv4_cidr(network)) {
        query(quoted(network) + " is not an IPv4 network in CIDR notation", "spec.source.networks");
      }
    }
    for (const auto& [key, value] : s.networkAttrs) {
      // An empty value is accepted here; an empty key is not.
      if (!is_valid_extattr_name(key) || value.size() > 256 || has_control_character(value)) {
        query("invalid extensible attribute " + quoted(key), "spec.source.networkAttrs");
      }
    }
  }
  // Views are tested for both object types. A record:host query with an empty networkView
  // therefore gets two findings: the field does not belong there, and its value is invalid.
  for (const auto* view : {&s.networkView, &s.dnsView}) {
    if (*view && ((*view)->empty() || (*view)->size() > 256 || has_control_character(**view))) {
      query("invalid view " + quoted(**view), "spec.source");
    }
  }
}

// The three excluded names apply to the keys alone: a push attribute may still take its value from
// a column called `name`.
bool attr_key_ok(std::string_view key) {
  return is_column_name(key) && key != "key" && key != "address" && key != "name";
}

bool extattr_value_ok(std::string_view value, std::string_view prefix) {
  // The prefix test must come first: substr throws when its start lies past the end of the text.
  return value.starts_with(prefix) && is_valid_extattr_name(value.substr(prefix.size()));
}

// Nothing when `value` names a field the source has; else the reason.
const char* attr_value_reason(SourceKind kind, const TargetSource& s, std::string_view value) {
  switch (kind) {
    case SourceKind::HostList:
      // 7 is the length of `labels.`, so check_label_key sees just the part after the dot.
      if (value.starts_with("labels.") && check_label_key(value.substr(7))) return nullptr;
      return "is not labels.<label key>";
    case SourceKind::Push:
      return is_column_name(value) ? nullptr : "is not a column name ([a-z][a-z0-9_]*)";
    case SourceKind::Query:
      if (extattr_value_ok(value, "extattrs.")) return nullptr;
      // Returns before the next prefix is tried, so `network.extattrs.` is accepted for
      // ipv4address queries alone.
      if (*s.object == WapiObject::RecordHost) return "is not extattrs.<attribute>";
      if (extattr_value_ok(value, "network.extattrs.")) return nullptr;
      return "is not extattrs.<attribute> or network.extattrs.<attribute>";
    // With no clear source there is nothing to test the value against, and the conflict itself is
    // already a finding.
    case SourceKind::Conflict:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

bool is_ipv4_cidr(std::string_view text) {
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos || !is_ipv4_address(text.substr(0, slash))) return false;
  std::string_view prefix = text.substr(slash + 1);
  if (!prefix.empty() && prefix[0] == '+') prefix.remove_prefix(1);
  if (prefix.empty()) return false;
  unsigned value = 0;
  for (char c : prefix) {
    if (!is_ascii_digit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Testing inside the loop stops a long run of digits before it can overflow: the value is at
    // most 32 before each step, so at most 329 after it. Leading zeros do no harm, and `008` is
    // read as 8.
    if (value > 32) return false;
  }
  return true;
}

void check_target_source(std::string_view file, const Targets& targets, std::vector<Diagnostic>& out) {
  const TargetSource& source = targets.source;
  const SourceKind kind = source_kind(file, source, out);
  if (source.connection && !is_valid_slug(*source.connection)) {
    add_finding(out, file, "spec.invalid_name", "invalid connection name " + quoted(*source.connection),
                "spec.source.connection");
  }
  if (kind == SourceKind::Query) check_query(file, source, out);
  if (targets.max < 1 || targets.max > kMaxTargets) {
    add_finding(out, file, "targets.max", "max is 1 to " + std::to_string(kMaxTargets), "spec.max");
  }
  if (targets.limits.removedPercent && *targets.limits.removedPercent > 100) {
    add_finding(out, file, "targets.limits", "removedPercent is at most 100", "spec.limits");
  }
  for (const auto& [key, value] : targets.attrs) {
    const std::string path = "spec.attrs." + key;
    // Key and value are tested independently, so one attribute can give two findings at the same
    // path, as `name = "Bad"` does for a push source.
    if (!attr_key_ok(key)) {
      add_finding(out, file, "targets.attr",
                  "attribute " + quoted(key) + " must match [a-z][a-z0-9_]* and not be key, address or name", path);
    }
    if (const char* reason = attr_value_reason(kind, source, value)) {
      add_finding(out, file, "targets.attr", "attribute " + key + ": " + quoted(value) + " " + reason, path);
    }
  }
}

}  // namespace wick
