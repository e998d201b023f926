#include "commands/import/write_imported_layers.h"

#include <set>

#include "core/atomic_file.h"
#include "core/json.h"
#include "core/unicode.h"
#include "output/command_context.h"
#include "output/print.h"
#include "workcopy/file_access.h"
#include "workcopy/file_context.h"
#include "workcopy/working_copy.h"

namespace wick {

namespace {

// Why a path would leave the working copy, or nothing.
std::optional<std::string> outside_reason(std::string_view path) {
  if (path.empty()) return "the path is empty";
  if (path.front() == '/' || path.front() == '\\' || (path.size() >= 2 && path[1] == ':')) {
    return "an absolute path is outside the working copy";
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return "\"..\" would climb out of the working copy";
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

Status check_import_paths(const std::vector<ImportedLayer>& layers) {
  std::set<std::string> seen;
  auto check = [&](const std::string& path) -> Status {
    if (auto reason = outside_reason(path)) return Error("refusing to write " + wick::quoted(path) + ": " + *reason);
    if (!seen.insert(path).second) {
      return Error("refusing to write " + wick::quoted(path) + ": this import would write it twice");
    }
    return {};
  };
  for (const ImportedLayer& layer : layers) {
    WICK_TRY(check(layer.path));
    for (const ExtraFile& file : layer.files) WICK_TRY(check(file.path));
  }
  return {};
}

std::vector<Json> imported_layers_json(const std::vector<ImportedLayer>& layers) {
  std::vector<Json> items;
  for (const ImportedLayer& layer : layers) {
    Json files = Json::array();
    for (const ExtraFile& file : layer.files) files.push_back(file.path);
    items.push_back(Json{{"source", layer.source},
                         {"path", layer.path},
                         {"instances", layer.instances},
                         {"files", std::move(files)},
                         {"secrets", layer.secrets},
                         {"warnings", layer.warnings}});
  }
  return items;
}

std::string imported_layers_text(const std::vector<ImportedLayer>& layers) {
  std::string text;
  for (const ImportedLayer& layer : layers) {
    text += layer.source + " \u2192 " + layer.path + " (" + std::to_string(layer.instances.size()) +
            " instance(s))\n";
    for (const ExtraFile& file : layer.files) text += "  + " + file.path + "\n";
    for (const std::string& warning : layer.warnings) text += "  warning: " + warning + "\n";
  }
  return text;
}

Status write_layer_files(const std::filesystem::path& root, const std::vector<ImportedLayer>& layers) {
  std::vector<std::pair<std::string_view, std::string_view>> files;
  for (const ImportedLayer& layer : layers) {
    files.emplace_back(layer.path, layer.content);
    for (const ExtraFile& file : layer.files) files.emplace_back(file.path, file.content);
  }
  for (const auto& [path, content] : files) WICK_TRY(refuse_links_below(root, path));
  AtomicFileBatch batch;
  std::set<std::filesystem::path> made;
  for (const auto& [path, content] : files) {
    const std::filesystem::path target = root / std::filesystem::path(std::string(path));
    if (made.insert(target.parent_path()).second) WICK_TRY(make_directories(target.parent_path()));
    WICK_TRY(with_writing_context(batch.stage(target, content), target));
  }
  Status committed = batch.commit();
  if (!committed && batch.failed_target()) return writing_error(std::move(committed).error(), *batch.failed_target());
  return committed;
}

Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers) {
  WICK_TRY(check_import_paths(layers));
  WICK_TRY(write_layer_files(wc.root, layers));
  if (ctx.json) {
    Json items = Json::array();
    for (Json& item : imported_layers_json(layers)) items.push_back(std::move(item));
    WICK_TRY(print_json(ctx, Json{{"items", std::move(items)}}));
  } else {
    WICK_TRY(print_text(ctx, imported_layers_text(layers)));
  }
  return 0;
}

}  // namespace wick
