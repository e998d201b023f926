/*
 * Keeps one JSON record per working copy of the change-set creation under way.
 * begin_pending_submit returns the record found there or writes a new one, and
 * clear_pending_submit removes it after the answer. Parsing turns an unfit text into nullopt,
 * which leads to a new record and not to an error. The `repeated` flag is not stored: it is true
 * for a record that was read and false for one just made.
 */
#include "workcopy/pending_submit.h"

#include <cerrno>
#include <utility>

#include "core/io_error.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/text.h"
#include "workcopy/file_access.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

std::filesystem::path pending_path(const WorkingCopy& wc) { return wc.root / kPendingSubmitRelative; }

// The key goes into a request header: letters, digits and '-' only, as the
// keys this program makes.
bool is_key_text(std::string_view key) {
  // An empty key would identify nothing, and a line break in one would end the header early.
  if (key.empty() || key.size() > 128) return false;
  for (char c : key) {
    if (!(is_ascii_alnum(c) || c == '-')) return false;
  }
  return true;
}

}  // namespace

std::string pending_submit_text(const PendingSubmit& pending) {
  return to_json_pretty(Json{{"idempotency_key", pending.idempotency_key},
                             {"replaces", string_or_null(pending.replaces)},
                             {"target", pending.target}}) +
         "\n";
}

std::optional<PendingSubmit> parse_pending_submit(std::string_view text) {
  const std::optional<Json> value = parse_json(text);
  if (!value || !value->is_object()) return std::nullopt;
  const Json& key = member_or_null(*value, "idempotency_key");
  const Json& target = member_or_null(*value, "target");
  const Json& replaces = member_or_null(*value, "replaces");
  // The type test comes before get_ref, which needs the value to be a string.
  if (!key.is_string() || !is_key_text(key.get_ref<const std::string&>()) || !target.is_string()) {
    return std::nullopt;
  }
  if (!replaces.is_string() && !replaces.is_null()) return std::nullopt;
  PendingSubmit pending{key.get<std::string>(), target.get<std::string>(), std::nullopt, true};
  if (replaces.is_string()) pending.replaces = replaces.get<std::string>();
  return pending;
}

Result<PendingSubmit> begin_pending_submit(const WorkingCopy& wc, std::string_view target, std::string fresh_key,
                                           FileSystem& fs) {
  const std::filesystem::path path = pending_path(wc);
  const std::optional<std::string> recorded_id =
      wc.base.change_set ? std::optional<std::string>(wc.base.change_set->id) : std::nullopt;
  // Comes before the read and the write, so a refusal leaves the record as it was.
  WICK_TRY(refuse_links_below(wc.root, kPendingSubmitRelative, fs));
  Result<std::string> text = read_regular_file(path, fs);
  // A failed read is not returned as an error: a missing file is the normal first run, and a new
  // record is made.
  if (text) {
    std::optional<PendingSubmit> pending = parse_pending_submit(*text);
    // base.json names a change set other than the one the creation was to
    // replace: the creation was answered and recorded.
    const bool answered = pending && recorded_id && recorded_id != pending->replaces;
    // With "cs-old" to be replaced, a base naming "cs-new" means answered. A base naming "cs-old"
    // or no change set does not, and the recorded key is used again.
    if (pending && !answered && pending->target == target) return std::move(*pending);
  }
  PendingSubmit pending{std::move(fresh_key), std::string(target), recorded_id, false};
  WICK_TRY(make_directories(path.parent_path(), fs));
  // If this fails, the caller gets the error and not a key that the next run could not find.
  WICK_TRY(fs.replace_file(path, pending_submit_text(pending)));
  return pending;
}

Status clear_pending_submit(const WorkingCopy& wc, FileSystem& fs) {
  const std::filesystem::path path = pending_path(wc);
  if (const int error = fs.unlink(path); error != 0 && error != ENOENT) return system_error(error);
  return {};
}

}  // namespace wick
