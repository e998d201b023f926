/*
 * Splits the reply of a trial run into files. plan_try_files moves the payloads out of a copy of
 * the reply and settles every name, write_item decodes and writes each planned item, and what
 * remains of the copy becomes result.json. try_reply_json makes its own reduced copy for printing,
 * so the caller's reply stays whole throughout.
 */
#include "commands/journey/try_output.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/journey/output_file.h"
#include "core/base64.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/path_file_name.h"
#include "core/safe_file_name.h"
#include "core/shown_text.h"
#include "core/text.h"

namespace wick {
namespace {

constexpr std::string_view kFallbackName = "evidence";
// The reply itself, written last; no item takes its name.
constexpr std::string_view kResultFile = "result.json";

// The name an evidence item is written under, or nothing when its `part`
// has no final component. The name is the server's: made safe, so that it
// neither hides a file nor carries what a terminal or a shell acts on.
std::optional<std::string> item_file_name(const Json& item) {
  const Json& part = member_or_null(item, "part");
  // A missing or non-text `part` gets the fallback name, whereas a text such as ".." or "" has no
  // final component and gives nothing.
  if (!part.is_string()) return std::string(kFallbackName);
  const std::optional<std::string> name = path_file_name(part.get_ref<const std::string&>());
  if (!name) return std::nullopt;
  return safe_file_name(*name, kFallbackName);
}

// "a.json.json" gives "a.txt".
std::string text_file_name(std::string name) {
  static constexpr std::string_view kJson = ".json";
  // The size test comes first because the subtraction would wrap round for a name shorter than
  // ".json". Other extensions stay: "shot.png" gives "shot.png.txt".
  while (name.size() >= kJson.size() && name.compare(name.size() - kJson.size(), kJson.size(), kJson) == 0) {
    name.resize(name.size() - kJson.size());
  }
  return name + ".txt";
}

// The file names of one run, compared without ASCII case as the file
// systems that fold case compare them: a name already taken gets a number
// before its extension, "evidence-2", "shot-2.png".
class RunFileNames {
 public:
  explicit RunFileNames(std::string_view reserved) { taken_.insert(ascii_lower(reserved)); }

  std::string claim(const std::string& name) {
    // One insert both tests and reserves the name. Only the stored key is lower case; the caller
    // gets the name in its own case.
    if (taken_.insert(ascii_lower(name)).second) return name;
    const std::size_t dot = name.rfind('.');
    // A dot in first place does not start an extension. "a.b.c" splits at the last dot into "a.b"
    // and ".c", so its second use becomes "a.b-2.c".
    const bool has_extension = dot != std::string::npos && dot > 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : std::string();
    // Candidates are tested like any other name, since an item may itself be called "shot-2.png".
    // The set is finite, so a free number is found.
    for (std::size_t n = 2;; ++n) {
      std::string candidate = stem + "-" + std::to_string(n) + extension;
      if (taken_.insert(ascii_lower(candidate)).second) return candidate;
    }
  }

 private:
  std::set<std::string> taken_;
};

}  // namespace

std::vector<TryItemFiles> plan_try_files(Json& evidence) {
  std::vector<TryItemFiles> plan;
  RunFileNames names(kResultFile);
  std::size_t index = 0;
  for (Json& item : evidence) {
    // Counted before any skip, so that an error names the item's place in the server's array.
    const std::size_t at = index++;
    const std::optional<std::string> name = item_file_name(item);
    // Leaving here keeps the item untouched, `data` included, so it appears whole in result.json.
    if (!name || !item.is_object()) continue;
    const auto data = item.find("data");
    if (data == item.end()) continue;
    // The value must be moved out before the erase, which destroys it and invalidates the
    // iterator.
    Json data_value = std::move(*data);
    item.erase(data);
    if (!data_value.is_string()) continue;
    // A name is claimed only once the item is certain to be planned, so skipped items use up no
    // numbers.
    TryItemFiles files{at, names.claim(*name), std::move(data_value.get_ref<std::string&>()), std::nullopt, {}};
    if (const auto text = item.find("text"); text != item.end()) {
      Json text_value = std::move(*text);
      item.erase(text);
      if (text_value.is_string()) {
        // Built from the claimed name, not the requested one, so the pair stays together:
        // "result.json" becomes "result-2.json" with "result-2.txt".
        files.text_name = names.claim(text_file_name(files.name));
        files.text = std::move(text_value.get_ref<std::string&>());
      }
    }
    plan.push_back(std::move(files));
  }
  return plan;
}

namespace {

// Writes a file under a name made from the item's `part`.
Status write_item_file(const std::filesystem::path& path, std::string_view bytes, std::size_t index) {
  Status saved = write_output_file(path, bytes);
  // The user did not choose this file name, so the error says which item it came from.
  if (!saved) return named_by_server(std::move(saved).error(), "evidence[" + std::to_string(index) + "]");
  return saved;
}

Status write_item(const std::filesystem::path& dir, const TryItemFiles& files,
                  std::vector<std::filesystem::path>& written) {
  // Decoding comes before the write, so bad Base64 leaves an older file of that name as it was.
  std::optional<std::string> bytes = base64_decode(files.data);
  if (!bytes) {
    return Error("evidence[" + std::to_string(files.index) + "].data (" + shown_text(files.name) +
                 "): not valid Base64");
  }
  std::filesystem::path path = dir / files.name;
  WICK_TRY(write_item_file(path, *bytes, files.index));
  // A path is listed only after its write succeeded. The moved-from `path` is assigned afresh
  // before its next use.
  written.push_back(std::move(path));
  if (!files.text_name) return {};
  path = dir / *files.text_name;
  WICK_TRY(write_item_file(path, files.text, files.index));
  written.push_back(std::move(path));
  return {};
}

}  // namespace

Result<std::vector<std::filesystem::path>> write_try_output(const std::filesystem::path& dir, const Json& reply) {
  WICK_TRY(create_output_dir(dir));
  // Planning empties the items, and the caller still needs the full reply for printing and the
  // exit code.
  Json copy = reply;
  std::vector<std::filesystem::path> written;
  if (copy.is_object()) {
    if (auto evidence = copy.find("evidence"); evidence != copy.end() && evidence->is_array()) {
      // The whole plan is built before the loop's first write.
      for (const TryItemFiles& files : plan_try_files(*evidence)) WICK_TRY(write_item(dir, files, written));
    }
  }
  std::filesystem::path result = dir / kResultFile;
  // Written last, so a failed item ends the call before result.json is replaced.
  WICK_TRY(write_output_file(result, to_json_pretty(copy) + "\n"));
  written.insert(written.begin(), std::move(result));
  return written;
}

Json path_list_json(const std::vector<std::filesystem::path>& paths) {
  Json list = Json::array();
  for (const std::filesystem::path& path : paths) list.push_back(path.string());
  return list;
}

Json try_reply_json(Json reply, const std::vector<std::filesystem::path>& files) {
  // Only an object, or null, which becomes one, can take the `files` key; anything else is
  // returned unchanged.
  if (!reply.is_object() && !reply.is_null()) return reply;
  if (auto evidence = reply.find("evidence"); evidence != reply.end() && evidence->is_array()) {
    for (Json& item : *evidence) {
      if (!item.is_object()) continue;
      // Erasing an absent key does nothing, so items need no test for either member.
      item.erase("data");
      item.erase("text");
    }
  }
  reply["files"] = path_list_json(files);
  return reply;
}

}  // namespace wick
