/*
 * Builds the report of an import in two forms from the same layers: JSON items for programs and
 * indented lines for people. render_imported_layers picks the form by ctx.json and prints it. Both
 * forms find the replaced files through replaced_by, so they agree on them. The text form escapes
 * names and warnings, while the JSON form hands the strings over as they are.
 */
#include "commands/import/import_render.h"

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// The layer's own path, then its further files', that `replaced` holds.
std::vector<std::string> replaced_by(const ImportedLayer& layer, const std::set<std::string>& replaced) {
  std::vector<std::string> paths;
  // The order is the layer's, not the set's, so replaced files are named in the order the layer
  // lists them.
  if (replaced.contains(layer.path)) paths.push_back(layer.path);
  for (const ExtraFile& file : layer.files) {
    if (replaced.contains(file.path)) paths.push_back(file.path);
  }
  return paths;
}

}  // namespace

std::vector<Json> imported_layers_json(const std::vector<ImportedLayer>& layers,
                                       const std::set<std::string>& replaced) {
  std::vector<Json> items;
  for (const ImportedLayer& layer : layers) {
    // Starts as an array so that a layer without further files shows [] and not null.
    Json files = Json::array();
    for (const ExtraFile& file : layer.files) files.push_back(file.path);
    items.push_back(Json{{"source", layer.source},
                         {"path", layer.path},
                         {"instances", layer.instances},
                         {"files", std::move(files)},
                         {"replaces", replaced_by(layer, replaced)},
                         {"secrets", layer.secrets},
                         {"warnings", layer.warnings}});
  }
  return items;
}

// Names and warnings come from the user's files, outside text like a
// server's: each is one line of the report, shown escaped.
std::string imported_layers_text(const std::vector<ImportedLayer>& layers, const std::set<std::string>& replaced) {
  std::string text;
  for (const ImportedLayer& layer : layers) {
    text += terminal_text(layer.source) + " \u2192 " + terminal_text(layer.path) + " (" +
            std::to_string(layer.instances.size()) + " instance(s))\n";
    // A further file that takes the place of an old one is listed twice, here and among the
    // replaced ones.
    for (const ExtraFile& file : layer.files) text += "  + " + terminal_text(file.path) + "\n";
    for (const std::string& path : replaced_by(layer, replaced)) text += "  replaces " + terminal_text(path) + "\n";
    for (const std::string& warning : layer.warnings) text += "  warning: " + terminal_text(warning) + "\n";
  }
  return text;
}

std::string removed_files_text(const std::set<std::string>& removed) {
  std::string text;
  for (const std::string& path : removed) text += "  removes " + terminal_text(path) + "\n";
  return text;
}

Status render_imported_layers(const CommandContext& ctx, const std::vector<ImportedLayer>& layers,
                              const std::set<std::string>& replaced, const std::set<std::string>& removed) {
  if (ctx.json) {
    Json items = Json::array();
    for (Json& item : imported_layers_json(layers, replaced)) items.push_back(std::move(item));
    // The removed files belong to the import as a whole, so they stand beside the items and not
    // inside one.
    return print_json(ctx, Json{{"items", std::move(items)}, {"removes", removed}});
  }
  return print_text(ctx, imported_layers_text(layers, replaced) + removed_files_text(removed));
}

}  // namespace wick
