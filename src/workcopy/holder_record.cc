#include "workcopy/holder_record.h"

#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// A boot id is a UUID; the bound keeps any other text out of messages.
constexpr std::size_t kBootIdLimit = 64;

bool is_boot_id(const std::string& text) {
  if (text.size() > kBootIdLimit) return false;
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return true;
}

}  // namespace

Json holder_json(const ProcessIdentity& holder) {
  return Json{{"boot", holder.boot}, {"pid", holder.pid}, {"started", holder.started}};
}

std::optional<ProcessIdentity> holder_from_json(const Json& value) {
  if (!value.is_object() || value.size() != 3) return std::nullopt;
  const Json& boot = member_or_null(value, "boot");
  const Json& started = member_or_null(value, "started");
  const std::optional<std::int64_t> pid = int64_value(member_or_null(value, "pid"));
  if (!boot.is_string() || !is_boot_id(boot.get_ref<const std::string&>()) || !pid || *pid <= 0 ||
      !started.is_number_unsigned()) {
    return std::nullopt;
  }
  return ProcessIdentity{*pid, boot.get<std::string>(), started.get<std::uint64_t>()};
}

std::string holder_text(const ProcessIdentity& holder) { return to_json_compact(holder_json(holder)) + "\n"; }

std::optional<ProcessIdentity> parse_holder(std::string_view text) {
  const std::optional<Json> value = parse_json(text);
  if (!value) return std::nullopt;
  return holder_from_json(*value);
}

}  // namespace wick
