#include "commands/journey/try_output.h"

#include <optional>
#include <string>

#include "commands/journey/output_file.h"
#include "core/base64.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/path_file_name.h"
#include "core/safe_file_name.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

constexpr std::string_view kFallbackName = "evidence";

// The name an evidence item is written under, or nothing when its `part`
// has no final component. The name is the server's: made safe, so that it
// neither hides a file nor carries what a terminal or a shell acts on.
std::optional<std::string> item_file_name(const Json& item) {
  const Json& part = member_or_null(item, "part");
  if (!part.is_string()) return std::string(kFallbackName);
  const std::optional<std::string> name = path_file_name(part.get_ref<const std::string&>());
  if (!name) return std::nullopt;
  return safe_file_name(*name, kFallbackName);
}

// "a.json.json" gives "a.txt".
std::string text_file_name(std::string name) {
  static constexpr std::string_view kJson = ".json";
  while (name.size() >= kJson.size() && name.compare(name.size() - kJson.size(), kJson.size(), kJson) == 0) {
    name.resize(name.size() - kJson.size());
  }
  return name + ".txt";
}

// Writes a file under a name made from the item's `part`.
Status write_item_file(const std::filesystem::path& path, std::string_view bytes, std::size_t index) {
  Status saved = write_output_file(path, bytes);
  if (!saved) return named_by_server(std::move(saved).error(), "evidence[" + std::to_string(index) + "]");
  return saved;
}

// Writes what one item carries and takes it out of the item.
Status write_item(const std::filesystem::path& dir, const std::string& name, std::size_t index, Json& item,
                  std::vector<std::filesystem::path>& written) {
  const auto data = item.find("data");
  if (data == item.end()) return {};
  Json value = std::move(*data);
  item.erase(data);
  if (!value.is_string()) return {};
  std::optional<std::string> bytes = base64_decode(value.get_ref<const std::string&>());
  if (!bytes)
    return Error("evidence[" + std::to_string(index) + "].data (" + single_line(name) + "): not valid Base64");
  std::filesystem::path path = dir / name;
  WICK_TRY(write_item_file(path, *bytes, index));
  written.push_back(std::move(path));
  const auto text = item.find("text");
  if (text == item.end()) return {};
  Json text_value = std::move(*text);
  item.erase(text);
  if (!text_value.is_string()) return {};
  path = dir / text_file_name(name);
  WICK_TRY(write_item_file(path, text_value.get_ref<const std::string&>(), index));
  written.push_back(std::move(path));
  return {};
}

}  // namespace

Result<std::vector<std::filesystem::path>> write_try_output(const std::filesystem::path& dir, const Json& reply) {
  WICK_TRY(create_output_dir(dir));
  Json copy = reply;
  std::vector<std::filesystem::path> written;
  if (copy.is_object()) {
    if (auto evidence = copy.find("evidence"); evidence != copy.end() && evidence->is_array()) {
      std::size_t index = 0;
      for (Json& item : *evidence) {
        const std::size_t at = index++;
        const std::optional<std::string> name = item_file_name(item);
        if (!name || !item.is_object()) continue;
        WICK_TRY(write_item(dir, *name, at, item, written));
      }
    }
  }
  std::filesystem::path result = dir / "result.json";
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
  if (!reply.is_object() && !reply.is_null()) return reply;
  if (auto evidence = reply.find("evidence"); evidence != reply.end() && evidence->is_array()) {
    for (Json& item : *evidence) {
      if (!item.is_object()) continue;
      item.erase("data");
      item.erase("text");
    }
  }
  reply["files"] = path_list_json(files);
  return reply;
}

}  // namespace wick
