#include "importers/beats/beats_import.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/json.h"
#include "core/unicode.h"
#include "importers/beats/dotted_keys.h"
#include "importers/beats/input_path_pattern.h"
#include "importers/import_names.h"
#include "importers/import_types.h"
#include "importers/imported_layer.h"
#include "importers/read_input_file.h"

namespace wick {

namespace {

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.string()); }

std::string instance_names_of(const std::vector<BeatInstance>& instances) {
  std::string out;
  for (const BeatInstance& instance : instances) {
    if (!out.empty()) out += ", ";
    out += instance.name;
  }
  return out;
}

// The routes' names, one to a configuration: two configurations whose
// stems slug alike (filebeat.yml and filebeat.yaml) are told apart as the
// other importers tell files apart.
std::vector<std::string> unique_tags(BeatKind kind, const std::vector<BeatInstance>& instances) {
  std::vector<std::string> tags;
  for (const BeatInstance& instance : instances) tags.push_back(beat_instance_tag(kind, instance.name));
  dedupe_names(tags);
  return tags;
}

Result<ExtraFile> render_extra_file(std::string path, Json document, std::vector<std::string>& warnings,
                                    std::string_view source) {
  auto rendered = render_imported_file(std::move(path), std::move(document), warnings);
  if (!rendered) {
    if (const auto* refused = rendered.error().cause<LayerRefused>()) return refused_import(source, *refused);
    return Error(NotToml(rendered.error().root_message()));
  }
  return ExtraFile{std::move(rendered->path), std::move(rendered->content)};
}

Json spec_document(std::string_view kind, std::string name, const ImportOptions& options, std::string description,
                   Json spec) {
  return Json{{"apiVersion", "v1"},
              {"kind", kind},
              {"metadata", Json{{"name", std::move(name)}, {"owner", options.owner}, {"description", description}}},
              {"spec", std::move(spec)}};
}

}  // namespace

namespace {

bool has_yaml_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  return ext == ".yml" || ext == ".yaml";
}

}  // namespace

bool is_yaml_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && has_yaml_extension(path);
}

bool beats_directory_reads(const std::filesystem::path&, const std::filesystem::path& relative) {
  return relative.parent_path().empty() && has_yaml_extension(relative);
}

Result<InputFile> read_input_file(const std::filesystem::path& path, const std::filesystem::path& config_dir) {
  WICK_ASSIGN(std::string text, read_input_file(path, Utf16Files::decoded));
  std::filesystem::path relative = path.lexically_normal().lexically_relative(config_dir.lexically_normal());
  bool below = !relative.empty() && *relative.begin() != "..";
  std::string name = path_text(below ? relative : path);
  std::replace(name.begin(), name.end(), '\\', '/');
  return InputFile{std::move(name), std::move(text)};
}

namespace {

// The files filebeat.config.inputs of the configuration `text` (named
// `name`, in `config_dir`) loads, as paths: none when it loads none.
Result<std::vector<std::filesystem::path>> beat_input_paths(std::string_view name, std::string_view text,
                                                            const std::filesystem::path& config_dir) {
  // Index keys matter only where the conversion carries them.
  std::vector<IndexKey> index_keys;
  auto config = parse_beat_yaml(name, text, nullptr, &index_keys);
  if (!config || !config->is_object()) return std::vector<std::filesystem::path>();
  std::optional<Json> section = take_dotted_path(*config, "filebeat.config.inputs");
  if (!section || !section->is_object()) return std::vector<std::filesystem::path>();
  WICK_ASSIGN(const bool enabled, config_inputs_enabled(name, *section));
  const Json& setting = member_or_null(*section, "path");
  if (!enabled || !setting.is_string()) return std::vector<std::filesystem::path>();
  const std::string pattern = input_path_pattern(setting.get<std::string>());
  const std::string head = std::string(name) + ": filebeat.config.inputs.path " + quoted(setting.get<std::string>());
  if (auto checked = check_path_pattern(pattern); !checked) {
    return Error(
        ImportParseError(std::nullopt, head + " is not a pattern Filebeat reads: " + checked.error().to_string()));
  }
  auto matched = files_matching(config_dir, pattern);
  if (!matched) return Error(ImportParseError(std::nullopt, head + ": " + matched.error().to_string()));
  return std::move(*matched);
}

}  // namespace

Result<std::vector<InputFile>> resolve_beat_input_files(std::string_view name, std::string_view text,
                                                        const std::filesystem::path& config_dir) {
  WICK_ASSIGN(const std::vector<std::filesystem::path> paths, beat_input_paths(name, text, config_dir));
  std::vector<InputFile> files;
  for (const std::filesystem::path& file : paths) {
    WICK_ASSIGN(InputFile input, read_input_file(file, config_dir));
    files.push_back(std::move(input));
  }
  return files;
}

Result<ImportedLayer> build_elastic_layer(BeatKind kind, std::string_view source_name,
                                          std::vector<BeatInstance> instances, const ImportOptions& options) {
  std::vector<std::string> warnings;
  Json merged = Json::object();
  std::vector<OutputRoute> routes;
  std::vector<std::string> secrets;
  const std::vector<std::string> tags = unique_tags(kind, instances);
  const bool prefix_ids = instances.size() > 1;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    WICK_ASSIGN(BeatConversion conversion, convert_beat_config(kind, instances[i], prefix_ids, tags[i], warnings));
    for (auto& [key, value] : conversion.inputs.items()) {
      if (merged.contains(key)) {
        warnings.push_back(instances[i].name + ": " + key + " appears twice; the later one is kept");
      }
      merged[key] = std::move(value);
    }
    if (conversion.output) routes.push_back(std::move(*conversion.output));
    for (std::string& secret : conversion.secrets) secrets.push_back(std::move(secret));
  }
  const std::string instance_names = instance_names_of(instances);
  // Named by its files, as the warnings are: a stem or a directory's name
  // would leave the reader guessing which file of it.
  if (merged.empty()) return Error(instance_names + ": no inputs to import");

  LayerParts parts;
  const std::string slug = name_slug(source_name, "");
  parts.name = "imported-" + (slug.empty() ? name_slug(beat_name(kind), "") : slug);
  parts.path = imported_file_path(options, parts.name);
  parts.source = instance_names;
  parts.warnings = std::move(warnings);
  parts.agent_kind = "elastic-agent";
  if (!routes.empty()) {
    Json names = Json::array();
    for (const OutputRoute& route : routes) names.push_back(route.name);
    parts.spec["routes"] = std::move(names);
  }
  parts.instances = std::move(merged);
  // One layer holds every configuration of the import and the input files
  // they name: a file imported alone makes a layer of its own.
  parts.over_limit_advice = "split the inputs over several configuration files and import each file on its own";
  WICK_ASSIGN(ImportedLayer layer, build_imported_layer_or_not_toml(std::move(parts), options));

  for (OutputRoute& route : routes) {
    Json spec{{"agentKind", "elastic-agent"},
              {"usableBy", Json{{"teams", Json::array({options.owner})}}},
              {"output", std::move(route.settings)}};
    Json document =
        spec_document("Route", route.name, options, "Output imported from " + instance_names, std::move(spec));
    WICK_ASSIGN(ExtraFile file, render_extra_file("routes/" + route.name + ".toml", std::move(document), layer.warnings,
                                                  instance_names));
    layer.files.push_back(std::move(file));
  }
  // Two credentials may come to one Secret name (tag imported-a-sasl with
  // password, tag imported-a with sasl.password); its file is the same
  // either way, so it is written once.
  for (const std::string& secret : secrets) {
    if (std::find(layer.secrets.begin(), layer.secrets.end(), secret) != layer.secrets.end()) continue;
    Json grant = options.selector ? *options.selector : Json::object();
    Json document = spec_document("Secret", secret, options, "Output credential imported from " + instance_names,
                                  Json{{"grant", std::move(grant)}});
    WICK_ASSIGN(ExtraFile file,
                render_extra_file("secrets/" + secret + ".toml", std::move(document), layer.warnings, instance_names));
    layer.files.push_back(std::move(file));
    layer.secrets.push_back(secret);
  }
  return layer;
}

namespace {

// Whether a Beat's configuration text names the Beat (`filebeat.` or
// `filebeat:`), which every configuration the Beat reads does.
bool mentions_beat(std::string_view text, std::string_view name) {
  const std::string beat(name);
  return text.find(beat + ".") != std::string_view::npos || text.find(beat + ":") != std::string_view::npos;
}

// Whether Filebeat's configuration `config` loads the file `wanted` (a
// canonical path) through filebeat.config.inputs, as importing it alone
// would resolve them.
bool loads_inputs_file(const std::filesystem::path& config, const std::filesystem::path& wanted) {
  auto text = read_input_file(config, Utf16Files::decoded);
  if (!text || !mentions_beat(*text, beat_name(BeatKind::Filebeat))) return false;
  auto inputs = beat_input_paths(lossy_utf8(config.filename().string()), *text, config.parent_path());
  if (!inputs) return false;
  return std::any_of(inputs->begin(), inputs->end(), [&](const std::filesystem::path& input) {
    std::error_code ec;
    return std::filesystem::weakly_canonical(input, ec) == wanted;
  });
}

// What a file of inputs named alone is told: Filebeat loads such a file
// through filebeat.config.inputs of its configuration, the file to import,
// looked for beside the file and in the directory above it (inputs.d's
// place). Nothing for a file that is not a list of inputs. `text` is the
// file's text, as already read.
std::string inputs_file_advice(const std::filesystem::path& file, std::string_view text) {
  auto document = parse_beat_yaml(lossy_utf8(file.filename().string()), text);
  if (!document || !document->is_array()) return "";
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(file, ec);
  for (const std::filesystem::path& look : {(dir / "..").lexically_normal(), dir}) {
    auto configs = list_input_dir(look, is_yaml_file);
    if (!configs) continue;
    for (const std::filesystem::path& config : *configs) {
      if (config == file || !loads_inputs_file(config, wanted)) continue;
      const std::string shown = path_text(config.lexically_normal());
      return "; Filebeat loads this file of inputs through filebeat.config.inputs of " + shown + ": import " + shown;
    }
  }
  return "; a file of inputs like this one is loaded through filebeat.config.inputs of a Filebeat configuration: "
         "import the configuration whose filebeat.config.inputs.path names it";
}

}  // namespace

Result<ImportedLayer> import_beats(BeatKind kind, const std::filesystem::path& path, const ImportOptions& options) {
  std::vector<std::filesystem::path> candidates;
  std::filesystem::path config_dir;
  std::string source_name;
  std::error_code ec;
  const bool one_file = std::filesystem::is_regular_file(path, ec);
  if (one_file) {
    candidates.push_back(path);
    config_dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    source_name = lossy_utf8(path.stem().string());
  } else {
    WICK_ASSIGN(candidates, list_input_dir(path, is_yaml_file));
    config_dir = path;
    source_name = input_directory_name(path);
  }
  const std::string name(beat_name(kind));
  std::vector<BeatInstance> instances;
  std::string passed_over;  // the file named alone, when it is no config of the Beat
  for (const std::filesystem::path& candidate : candidates) {
    // The Beats' loader decodes UTF-16 after its byte order mark.
    WICK_ASSIGN(std::string text, read_input_file(candidate, Utf16Files::decoded));
    if (!mentions_beat(text, name)) {
      if (one_file) passed_over = std::move(text);
      continue;
    }
    std::string instance_name = lossy_utf8(candidate.filename().string());
    WICK_ASSIGN(std::vector<InputFile> input_files, resolve_beat_input_files(instance_name, text, config_dir));
    instances.push_back(BeatInstance{std::move(instance_name), std::move(text), std::move(input_files)});
  }
  if (instances.empty()) {
    std::string error = "no " + name + " config in " + path_text(path);
    if (kind == BeatKind::Filebeat && one_file) error += inputs_file_advice(path, passed_over);
    return Error(std::move(error));
  }
  return build_elastic_layer(kind, source_name, std::move(instances), options);
}

}  // namespace wick
