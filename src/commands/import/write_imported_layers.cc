#include "commands/import/write_imported_layers.h"

#include <set>

#include "commands/framework/command_context.h"
#include "commands/import/import_render.h"
#include "core/json.h"
#include "core/unicode.h"
#include "spec/toml_reader.h"
#include "workcopy/replaced_file.h"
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

namespace {

// Every file of the layers, in order: each layer, then its further files.
template <class Visit>
Status for_each_import_file(const std::vector<ImportedLayer>& layers, Visit&& visit) {
  for (const ImportedLayer& layer : layers) {
    WICK_TRY(visit(layer, layer.path, layer.content));
    for (const ExtraFile& file : layer.files) WICK_TRY(visit(layer, file.path, file.content));
  }
  return {};
}

}  // namespace

Status check_import_limits(const std::vector<ImportedLayer>& layers) {
  return for_each_import_file(layers, [](const ImportedLayer& layer, const std::string& path,
                                         const std::string& content) -> Status {
    const Result<Json> read = read_spec_toml(content);
    if (read) return {};
    const auto* refusal = read.error().cause<SpecTomlError>();
    if (refusal == nullptr || !refusal->over_limit()) return {};
    return Error("refusing to import " + layer.source + ": " + path + " would be beyond a spec file limit: " +
                 refusal->message());
  });
}

Result<std::set<std::string>> check_import_replacements(const std::filesystem::path& root,
                                                        const std::filesystem::path& base_dir,
                                                        const std::vector<ImportedLayer>& layers) {
  std::set<std::string> replaced;
  std::vector<std::string> refused;
  WICK_TRY(for_each_import_file(layers, [&](const ImportedLayer&, const std::string& path,
                                            const std::string& content) -> Status {
    WICK_ASSIGN(Replacement replacement, replacement_of(root, base_dir, path, content));
    if (replacement == Replacement::Unchanged) replaced.insert(path);
    if (replacement == Replacement::LocalWork) refused.push_back(path);
    return {};
  }));
  if (!refused.empty()) return local_work_refusal(refused, "import with another --prefix");
  return replaced;
}

Status write_layer_files(const std::filesystem::path& root, const std::vector<ImportedLayer>& layers,
                         const UpdateStepHook& hook) {
  WorkingCopyUpdate update;
  WICK_TRY(for_each_import_file(layers, [&](const ImportedLayer&, const std::string& path,
                                            const std::string& content) -> Status {
    update.files.emplace(path, content);
    return {};
  }));
  update.what = "import of " + std::to_string(update.files.size()) + " file(s)";
  return apply_working_copy_update(root, update, hook);
}

Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers) {
  WICK_TRY(check_import_paths(layers));
  WICK_TRY(check_import_limits(layers));
  WICK_ASSIGN(std::set<std::string> replaced, check_import_replacements(wc.root, base_tree_dir(wc.root), layers));
  WICK_TRY(write_layer_files(wc.root, layers));
  WICK_TRY(render_imported_layers(ctx, layers, replaced));
  return 0;
}

}  // namespace wick
