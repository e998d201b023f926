/*
 * Takes the layers an importer made and writes them into the working copy, or refuses them before
 * the write starts. write_imported_layers checks the paths, then the limits, turns the layers into
 * targets, has them planned and written, and reports last. The checks and the target list walk the
 * layers in the same order, each layer before its further files, so a refusal names the first
 * offending file in that order.
 */
#include "commands/import/write_imported_layers.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "commands/framework/command_context.h"
#include "commands/framework/kept_save_warning.h"
#include "commands/framework/working_copy_access.h"
#include "commands/import/import_render.h"
#include "commands/import/layer_origins.h"
#include "commands/import/shared/import_update.h"
#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "output/print.h"
#include "output/terminal_text.h"
#include "spec/toml_reader.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/working_copy.h"

namespace wick {

namespace {

// Why a path would leave the working copy, or nothing.
std::optional<std::string> outside_reason(std::string_view path) {
  if (path.empty()) return "the path is empty";
  // Both slashes and a colon in second place count on every platform: `/x`, `\x`, `C:/x` and `C:x`
  // are all refused here.
  if (path.front() == '/' || path.front() == '\\' || (path.size() >= 2 && path[1] == ':')) {
    return "an absolute path is outside the working copy";
  }
  std::size_t start = 0;
  // Whole segments are compared, split at either slash: `a/../b` gives `a`, then `..`, and is
  // refused, while `a..b` is one segment and passes. A path ending in a slash gets a last round
  // with `start` equal to the size, where substr still gives an empty segment. After the last
  // segment `start` is one past the size, which ends the loop.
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
  // One set serves all the layers, so a further file of one layer also clashes with the path of
  // another.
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
  // The first visit that fails ends the walk, and its error is returned. The visitor gets the
  // owning layer even for a further file, so that it can name the source that file came from.
  for (const ImportedLayer& layer : layers) {
    WICK_TRY(visit(layer, layer.path, layer.content));
    for (const ExtraFile& file : layer.files) WICK_TRY(visit(layer, file.path, file.content));
  }
  return {};
}

}  // namespace

Status check_import_limits(const std::vector<ImportedLayer>& layers) {
  return for_each_import_file(
      layers, [](const ImportedLayer& layer, const std::string& path, const std::string& content) -> Status {
        // The content is parsed only to see whether it fails; the parsed value is dropped.
        const Result<Json> read = read_spec_toml(content);
        if (read) return {};
        const auto* refusal = read.error().cause<SpecTomlError>();
        // Only an error caused by a SpecTomlError that is over a limit refuses the import. Content
        // that fails to parse for another reason passes this check.
        if (refusal == nullptr || !refusal->over_limit()) return {};
        return Error("refusing to import " + single_line(layer.source) + ": " + path +
                     " would be beyond a spec file limit: " + refusal->message());
      });
}

namespace {

// Routes and secrets take the input file's name, whatever the --prefix; a
// copy of the input under another name gives them other names.
std::string further_file_advice(const ImportSource& source) {
  const std::filesystem::path input(source.input);
  std::error_code ec;
  // With an error code the test does not throw: an input that is missing or cannot be examined
  // counts as no regular file and gets the general advice, as a directory does.
  if (!std::filesystem::is_regular_file(input, ec)) {
    return "routes and secrets are named after the input files, not after --prefix: import copies of them "
           "under names of their own";
  }
  // The name of the parent directory makes the suggested name: `web1/agent.yml` gives
  // `web1-agent.yml`. A bare `agent.yml` has no parent in its path and gives `other-agent.yml`.
  std::string host = input.parent_path().filename().string();
  if (host.empty()) host = "other";
  return "routes and secrets are named after the input file, not after --prefix: import a copy of it under a "
         "name of its own, such as " +
         single_line(host + "-" + input.filename().string());
}

}  // namespace

std::vector<ImportTarget> import_targets_of(const std::vector<ImportedLayer>& layers, const ImportSource& source) {
  std::vector<ImportTarget> targets;
  std::string further;
  for (const ImportedLayer& layer : layers) {
    // A layer's further files are made from the same input files.
    const std::vector<std::string> origins = layer_origins(source.input, layer.source, layer.input_files);
    targets.push_back({layer.path, layer.content, origins, "import with another --prefix"});
    for (const ExtraFile& file : layer.files) {
      // Made at the first further file and reused after that, since it depends on the source
      // alone. Layers without further files never cause the file system to be asked.
      if (further.empty()) further = further_file_advice(source);
      targets.push_back({file.path, file.content, origins, further});
    }
  }
  return targets;
}

std::string orphaned_file_warning(const OrphanedFile& orphan) {
  const bool one = orphan.inputs.size() == 1;
  return "warning: " + orphan.path + " is kept, but " + (one ? "the input" : "the inputs") + " it was imported from (" +
         joined(orphan.inputs, ", ") + ") " + (one ? "is" : "are") +
         " gone and no import of this run writes it; remove it if the hosts no longer run it";
}

Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers, const ImportSource& source,
                                  DirectoryReads directory_reads, const UpdateStepHook& hook) {
  WICK_TRY(check_import_paths(layers));
  WICK_TRY(check_import_limits(layers));
  std::error_code ec;
  // A failed test reads as false, so such an input is treated as a file.
  const bool directory = std::filesystem::is_directory(source.input, ec);
  // At most one of the last two fields is set: the first for an input directory, the second for
  // the directory around an input file.
  const ImportRun run{source, import_targets_of(layers, source), false, directory ? directory_reads : nullptr,
                      directory ? nullptr : directory_reads};
  WICK_ASSIGN(const ImportWritten written,
              plan_and_write_import(wc.root, run, "import of " + std::to_string(run.targets.size()) + " file(s)",
                                    ctx.cwd, stderr_notes(ctx), real_file_system(), hook));
  // The files are written by now. An error from the rendering below is returned to the caller but
  // takes nothing back.
  warn_of_kept_saves(ctx, written.kept);
  for (const OrphanedFile& orphan : written.plan.orphaned) print_stderr_line(ctx, orphaned_file_warning(orphan));
  WICK_TRY(render_imported_layers(ctx, layers, written.plan.replaced, written.plan.removed));
  return 0;
}

}  // namespace wick
