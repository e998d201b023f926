// The output directory of `journey try --out`: the reply as result.json and
// each evidence item as the file it names.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// Creates `dir`, writes each evidence item's decoded `data` under the final
// component of its `part` made safe (safe_file_name, "evidence" for a name
// that begins with '.'; items without a final component, and items that
// are not objects, are skipped), replacing a file of that name, and its
// `text` beside it as ".txt", then writes the reply, less what was
// written, as result.json. Within the run no two files share a name, and
// none takes result.json: a name already taken, ignoring ASCII case, gets
// the first free number before its extension ("evidence-2",
// "shot-2.png"), all names decided before anything is written. Gives
// result.json's path first, then the evidence files in the order written,
// each once. Bad Base64 ends it with an error naming the item; files
// written before stay.
Result<std::vector<std::filesystem::path>> write_try_output(const std::filesystem::path& dir, const Json& reply);

// What one evidence item of a try reply writes: its decoded `data` under
// `name`, and its `text`, when it had one, under `text_name`; `index` is
// the item's place in the array.
struct TryItemFiles {
  std::size_t index = 0;
  std::string name;
  std::string data;
  std::optional<std::string> text_name;
  std::string text;
};

// Takes what each item of a try reply's `evidence` array carries out of it
// (`data`, and `text` beside it) and names the files they go to, as
// write_try_output writes them: every name decided before anything is
// written, none taken twice ignoring ASCII case, none "result.json".
std::vector<TryItemFiles> plan_try_files(Json& evidence);

// The reply as printed in JSON mode: object evidence items without `data`
// and `text`, and `files` listing what was written.
Json try_reply_json(Json reply, const std::vector<std::filesystem::path>& files);

// The paths as a JSON array of texts.
Json path_list_json(const std::vector<std::filesystem::path>& paths);

}  // namespace wick
