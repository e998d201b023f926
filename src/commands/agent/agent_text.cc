/*
 * Turns an agent's JSON record into text: a request path, a short revision reference and an
 * aligned detail block. Members are looked up by name and checked for type where it matters, so a
 * record with missing members yields placeholders instead of failing. The block is gathered as
 * label and text pairs in display order, then laid out in one call.
 */
#include "commands/agent/agent_text.h"

#include <vector>

#include "api/path_segment.h"
#include "core/json.h"
#include "core/unicode.h"
#include "output/cell_text.h"
#include "output/detail_block.h"

namespace wick {
namespace {

// The longest label, "pending approval", is always present.
constexpr std::size_t kLabelWidth = 16;

// The suffix depends on the reason alone, so a record with `sync_reason` "r" and no `sync` gives
// "- (r)".
std::string with_text_suffix(const Json& agent, const char* field, const char* reason, const char* open,
                             const char* close) {
  std::string text = field_text(agent, field);
  const Json& extra = member_or_null(agent, reason);
  if (extra.is_string()) text += open + extra.get<std::string>() + close;
  return text;
}

// The first `count` characters of a text (all of it when shorter).
std::string first_chars(const std::string& text, std::size_t count) {
  // Counting decoded characters rather than bytes keeps a multi-byte character whole: twelve "é"
  // take 24 bytes.
  const std::u32string chars = decode_utf8(text);
  if (chars.size() <= count) return text;
  std::string out;
  for (std::size_t i = 0; i < count; ++i) append_utf8(out, chars[i]);
  return out;
}

// Only a JSON boolean counts; the string "true" gives false.
bool is_true(const Json& agent, const char* field) {
  const Json& v = member_or_null(agent, field);
  return v.is_boolean() && v.get<bool>();
}

}  // namespace

std::string agent_url_path(const Json& agent) {
  const Json& id = member_or_null(agent, "id");
  return "/api/v1/agents/" + (id.is_string() ? encode_path_segment(id.get<std::string>()) : std::string());
}

std::string format_revision_ref(const Json& ref) {
  const Json& hash = member_or_null(ref, "hash");
  std::string hash_text = hash.is_string() ? first_chars(hash.get<std::string>(), 12) : "-";
  // A revision that is no signed 64-bit integer, such as 7.5 or 18446744073709551615, drops the
  // "r" part and leaves the hash text.
  if (auto revision = int64_value(member_or_null(ref, "revision"))) {
    return "r" + std::to_string(*revision) + " " + hash_text;
  }
  return hash_text;
}

std::string format_agent(const Json& agent) {
  std::vector<DetailPair> pairs = {
      {"host", field_text(agent, "host_name")},
      {"kind", field_text(agent, "kind")},
      {"version", field_text(agent, "version")},
      {"id", field_text(agent, "id")},
      {"external id", field_text(agent, "external_id")},
      {"health", with_text_suffix(agent, "health", "health_message", ": ", "")},
      {"sync", with_text_suffix(agent, "sync", "sync_reason", " (", ")")},
      {"desired", format_revision_ref(member_or_null(agent, "desired"))},
      {"served", format_revision_ref(member_or_null(agent, "served"))},
      {"applied", format_revision_ref(member_or_null(agent, "applied"))},
      {"assurance", field_text(agent, "assurance")},
      {"identity", field_text(agent, "identity_subject")},
      {"pending approval", value_text(member_or_null(agent, "pending_approval"))},
      {"quarantined", is_true(agent, "quarantined") ? "yes: " + field_text(agent, "quarantine_reason") : "no"},
      {"last seen", time_text(agent, "last_seen_at")},
      {"source ip", field_text(agent, "last_source_ip")},
  };
  // A null and an absent member both leave the line out, while a number is still shown: `pin_id` 3
  // gives "3".
  if (!member_or_null(agent, "pin_id").is_null()) pairs.push_back({"pin", field_text(agent, "pin_id")});
  if (!member_or_null(agent, "rollout_id").is_null()) pairs.push_back({"rollout", field_text(agent, "rollout_id")});
  const Json& flags = member_or_null(agent, "flags");
  // Only a non-empty object or array earns a line; {}, [] and a plain text such as "x" give none.
  if ((flags.is_object() || flags.is_array()) && !flags.empty()) pairs.push_back({"flags", value_text(flags)});
  return format_aligned_fields(pairs, kLabelWidth);
}

}  // namespace wick
