#include "commands/import/write_imported_layers.h"

#include <set>

#include "commands/import/import_render.h"
#include "core/unicode.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy.h"
#include "commands/command_context.h"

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

Status write_layer_files(const std::filesystem::path& root, const std::vector<ImportedLayer>& layers) {
  std::vector<TreeFileWrite> files;
  for (const ImportedLayer& layer : layers) {
    files.push_back({layer.path, layer.content});
    for (const ExtraFile& file : layer.files) files.push_back({file.path, file.content});
  }
  return write_tree_file_batch(root, files);
}

Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers) {
  WICK_TRY(check_import_paths(layers));
  WICK_TRY(write_layer_files(wc.root, layers));
  WICK_TRY(render_imported_layers(ctx, layers));
  return 0;
}

}  // namespace wick
