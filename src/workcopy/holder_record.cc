#include "workcopy/holder_record.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// A boot id is a UUID, a host name at most 64 bytes; the bound keeps any
// other text out of messages.
constexpr std::size_t kNameLimit = 64;

constexpr std::array<std::string_view, 5> kMembers = {"boot", "host", "ns", "pid", "started"};

bool is_printable_name(const std::string& text) {
  if (text.size() > kNameLimit) return false;
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return true;
}

bool has_only_known_members(const Json& value) {
  return std::all_of(value.items().begin(), value.items().end(), [](const auto& item) {
    return std::find(kMembers.begin(), kMembers.end(), item.key()) != kMembers.end();
  });
}

}  // namespace

Json holder_json(const ProcessIdentity& holder) {
  Json value{{"boot", holder.boot}, {"pid", holder.pid}, {"started", holder.started}};
  if (!holder.host.empty()) value["host"] = holder.host;
  if (holder.ns != 0) value["ns"] = holder.ns;
  return value;
}

std::optional<ProcessIdentity> holder_from_json(const Json& value) {
  if (!value.is_object() || !has_only_known_members(value)) return std::nullopt;
  const Json& boot = member_or_null(value, "boot");
  const Json& started = member_or_null(value, "started");
  const Json& ns = member_or_null(value, "ns");
  const Json& host = member_or_null(value, "host");
  const std::optional<std::int64_t> pid = int64_value(member_or_null(value, "pid"));
  if (!boot.is_string() || !is_printable_name(boot.get_ref<const std::string&>()) || !pid || *pid <= 0 ||
      !started.is_number_unsigned()) {
    return std::nullopt;
  }
  ProcessIdentity holder{*pid, boot.get<std::string>(), started.get<std::uint64_t>(), 0, ""};
  if (!ns.is_null()) {
    if (!ns.is_number_unsigned() || ns.get<std::uint64_t>() == 0) return std::nullopt;
    holder.ns = ns.get<std::uint64_t>();
  }
  if (!host.is_null()) {
    if (!host.is_string() || !is_printable_name(host.get_ref<const std::string&>())) return std::nullopt;
    holder.host = host.get<std::string>();
  }
  return holder;
}

std::string holder_text(const ProcessIdentity& holder) { return to_json_compact(holder_json(holder)) + "\n"; }

std::optional<ProcessIdentity> parse_holder(std::string_view text) {
  const std::optional<Json> value = parse_json(text);
  if (!value) return std::nullopt;
  return holder_from_json(*value);
}

std::string holder_description(const ProcessIdentity& holder) {
  std::string text = "wickctl process " + std::to_string(holder.pid);
  if (holder.ns != 0) text += " of PID namespace " + std::to_string(holder.ns);
  if (!holder.host.empty()) text += " on host " + holder.host;
  if (!holder.boot.empty()) text += " (boot " + holder.boot + ")";
  return text;
}

}  // namespace wick
