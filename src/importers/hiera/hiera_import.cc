#include "importers/hiera/hiera_import.h"

#include <algorithm>
#include <array>
#include <set>
#include <system_error>

#include "core/json.h"
#include "core/names.h"
#include "core/one_of.h"
#include "core/unicode.h"
#include "importers/hiera/data_file_yaml.h"
#include "importers/hiera/hiera_interpolation.h"
#include "importers/hiera/lookup_options.h"
#include "importers/hiera/path_template.h"
#include "importers/import_names.h"
#include "importers/read_input_file.h"
#include "importers/telegraf/telegraf_import.h"
#include "importers/toml_form.h"
#include "importers/unwritable_values.h"
#include "importers/yaml_reader.h"

namespace wick {

namespace {

constexpr std::string_view kPrefix = "telegraf::";
constexpr std::array<std::string_view, 5> kSections = {"inputs", "outputs", "processors", "aggregators", "global_tags"};
constexpr std::array<std::string_view, 14> kAgentSettings = {
    "interval",          "hostname",           "debug",        "quiet",          "precision",      "logtarget",
    "logfile",           "omit_hostname",      "flush_jitter", "round_interval", "flush_interval", "metric_batch_size",
    "collection_jitter", "metric_buffer_limit"};
constexpr std::array<std::string_view, 4> kPluginKeys = {"telegraf::aggregators", "telegraf::inputs",
                                                         "telegraf::outputs", "telegraf::processors"};
// Deep enough for any real data tree, shallow enough for a link-free loop.
constexpr int kMaxDataDepth = 64;

// The telegraf:: keys the module looks up, each on every host.
const std::set<std::string>& module_keys() {
  static const std::set<std::string> keys = [] {
    std::set<std::string> made;
    for (std::string_view name : kSections) made.insert(std::string(kPrefix) + std::string(name));
    for (std::string_view name : kAgentSettings) made.insert(std::string(kPrefix) + std::string(name));
    return made;
  }();
  return keys;
}

bool is_five(const Json& version) {
  return (version.is_number_integer() || version.is_number_unsigned()) && version == 5;
}

void collect(const std::filesystem::path& dir, const std::filesystem::path& base, std::vector<std::string>& files,
             int depth) {
  if (depth > kMaxDataDepth) return;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return;
  std::vector<std::filesystem::path> entries;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    std::error_code entry_ec;
    auto status = std::filesystem::symlink_status(entry, entry_ec);
    if (entry_ec) continue;
    if (std::filesystem::is_directory(status)) {
      collect(entry, base, files, depth + 1);
      continue;
    }
    std::string ext = entry.extension().string();
    if (ext != ".yaml" && ext != ".yml") continue;
    std::string relative = lossy_utf8(entry.lexically_relative(base).generic_string());
    std::replace(relative.begin(), relative.end(), '\\', '/');
    files.push_back(std::move(relative));
  }
}

std::string file_stem_of(std::string_view relative) {
  std::size_t slash = relative.rfind('/');
  std::string_view last = slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  std::size_t dot = last.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? last : last.substr(0, dot));
}

// A data file's layer before it is built: its name and path are settled
// once every file of the hierarchy is known.
struct PlannedLayer {
  std::string source;
  LayerName named;
  std::string toml_text;
  ImportOptions options;
  std::vector<YamlNote> notes;
  std::vector<std::string> not_imported;
};

struct ImportState {
  const HieraImportOptions& options;
  std::vector<PlannedLayer> planned;
  std::vector<ImportedLayer> layers;
  std::vector<std::string> warnings;
  HieraLookupOptions lookup;
  std::set<std::string> written_keys;  // the telegraf:: keys a layer holds
  // Every telegraf:: key of a data file, with the values the files give it.
  std::map<std::string, std::vector<Json>> key_values;
  std::map<std::string, std::set<std::size_t>> plugin_levels;
};

struct HieraLevel {
  std::size_t index;
  std::string slug;
  std::int64_t precedence;
  std::filesystem::path base;
  std::string base_text;
};

// What of a data file's Telegraf settings a spec file cannot hold, every
// key named, before the TOML they are written in refuses the first integer
// past its range alone. Global tags become texts, but for such an integer,
// which has no TOML form to take the text of.
std::vector<UnwritableValue> unwritable_settings(const Json& sections, const std::string& source) {
  std::vector<UnwritableValue> found;
  for (const auto& [setting, value] : sections.items()) {
    std::vector<UnwritableValue> in_setting;
    find_unwritable_values(value, source, setting, in_setting);
    for (UnwritableValue& unwritable : in_setting) {
      if (setting != "global_tags" || unwritable.what.starts_with("integer ")) found.push_back(std::move(unwritable));
    }
  }
  return found;
}

// A value that does not read alike on every host: one a lookup fills in
// for each host is left out with a warning; one Puppet's lookup refuses,
// whatever the host, refuses the import, as does a key interpolation makes
// the same as another, of which a lookup keeps one.
Status check_interpolation(ImportState& state, const std::string& source, const std::string& key,
                           const HieraInterpolation& found) {
  const std::string at = found.path.empty() ? "" : " (at " + found.path + ")";
  switch (found.kind) {
    case HieraInterpolation::Kind::filled:
      state.warnings.push_back(source + ": " + key + " holds the interpolation " + found.token + at +
                               ", which Hiera fills in as it looks the key up for a host; not imported");
      return {};
    case HieraInterpolation::Kind::refused:
      return Error(source + ": " + key + " holds the interpolation " + found.token + at +
                   ", which Puppet's lookup refuses: " + found.reason);
    case HieraInterpolation::Kind::repeated:
      break;
  }
  return Error(source + ": " + key + ": duplicate key " + wick::quoted(found.reason) + at + ": the keys " +
               wick::quoted(found.other) + " and " + wick::quoted(found.token) +
               " are one once Hiera interpolates them, and a lookup keeps one of them");
}

// One data file claimed by a template; plans its layer, or adds a warning.
// Plans the layer of a data file's document; false where it yields none.
Result<bool> plan_data_file(ImportState& state, const HieraLevel& level, const std::string& relative,
                            const std::vector<Capture>& captures, const std::string& source, const Json& document,
                            const std::vector<YamlNote>& notes) {
  if (!document.is_object()) return false;
  WICK_TRY(read_lookup_options(document, source, captures.empty(), state.lookup));

  for (const YamlNote& note : notes) {
    if (note.refuses && note.key.starts_with(kPrefix)) return Error(source + ": " + note.text);
  }
  // The level sets the key, whatever the import makes of its value: in
  // Puppet it replaces what the levels below set, left out here or not.
  for (std::string_view key : kPluginKeys) {
    if (document.contains(std::string(key))) state.plugin_levels[std::string(key)].insert(level.index);
  }

  Json sections = Json::object();
  Json agent = Json::object();
  std::vector<std::string> not_imported;
  for (const auto& [key, written] : document.items()) {
    if (key.rfind(kPrefix, 0) != 0) continue;
    state.key_values[key].push_back(written);
    Json value = written;
    // A layer holds one value for every host; a value Hiera interpolates
    // for each host, or from other keys, is left out whole, with a word.
    if (std::optional<HieraInterpolation> found = resolve_constant_interpolations(value, key)) {
      WICK_TRY(check_interpolation(state, source, key, *found));
      continue;
    }
    std::string setting = key.substr(kPrefix.size());
    if (one_of(kSections, setting)) {
      sections[setting] = std::move(value);
    } else if (one_of(kAgentSettings, setting)) {
      agent[setting] = std::move(value);
    } else {
      not_imported.push_back(key);
    }
  }
  if (!agent.empty()) sections["agent"] = std::move(agent);
  if (sections.empty()) return false;
  if (auto unwritable = unwritable_settings(sections, source); !unwritable.empty()) {
    return unwritable_values_error(unwritable);
  }
  auto toml_text = json_to_toml_text(sections);
  if (!toml_text) return std::move(toml_text).error().context(source + ": not representable as TOML");

  Json labels = Json::object();
  bool refused = false;
  for (const auto& [variable, text_value] : captures) {
    std::string label = label_key_for_variable(variable, state.options.facts);
    if (!check_label_key(label)) {
      state.warnings.push_back(source + ": %{" + variable + "} has no label key (use --fact " + variable +
                               "=LABEL); skipped");
      refused = true;
      continue;
    }
    labels[label] = text_value;
  }
  if (refused) return false;
  for (const auto& [section, value] : sections.items()) {
    if (section != "agent") {
      state.written_keys.insert(std::string(kPrefix) + section);
      continue;
    }
    for (const auto& [setting, held] : value.items()) state.written_keys.insert(std::string(kPrefix) + setting);
  }

  std::string file_slug;
  if (captures.empty()) {
    file_slug = name_slug(file_stem_of(relative), ".");
  } else {
    std::string joined;
    for (const auto& capture : captures) joined += (joined.empty() ? "" : "-") + capture.second;
    file_slug = name_slug(joined, ".");
  }
  if (file_slug.empty()) file_slug = "data";
  std::string_view prefix = state.options.prefix;
  while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
  std::string layer_dir = std::string(prefix) + "/" + level.slug;

  ImportOptions layer_options;
  layer_options.owner = state.options.owner;
  layer_options.prefix = layer_dir;
  layer_options.precedence = level.precedence;
  if (!labels.empty()) layer_options.selector = Json{{"matchLabels", std::move(labels)}};

  // The two slugs slugged once more: the same name where both are short,
  // cut as a long slug is where together they would pass an object name's
  // length.
  std::string name = "hiera-" + name_slug(level.slug + "-" + file_slug, ".");
  state.planned.push_back(PlannedLayer{source,
                                       {std::move(name), layer_dir + "/" + file_slug + ".toml"},
                                       std::move(*toml_text),
                                       std::move(layer_options),
                                       notes,
                                       std::move(not_imported)});
  return true;
}

// One data file claimed by a template: plans its layer, or adds a
// warning. What is said of the whole file (a later document, which Psych
// never reads) is said once: on its layer, or among the import's warnings
// where the file yields none.
Status import_data_file(ImportState& state, const HieraLevel& level, const std::string& relative,
                        const std::vector<Capture>& captures) {
  std::string source = level.base_text + "/" + relative;
  WICK_ASSIGN(std::string text, read_input_file(level.base / relative));
  std::vector<YamlNote> notes;
  auto parsed = read_hiera_data_yaml(text, notes);
  if (!parsed) return std::move(parsed).error().context(source + ": not valid YAML");
  WICK_ASSIGN(const bool planned, plan_data_file(state, level, relative, captures, source, *parsed, notes));
  if (planned) return {};
  for (const YamlNote& note : notes) {
    if (note.key.empty()) state.warnings.push_back(source + ": " + note.text);
  }
  return {};
}

// The planned layers, built. Two levels, or two files of a level, whose
// names slug alike (Nodes and nodes, a.b and a-b, a name in another script
// and its code points written out) would share a name; the later one in
// the hierarchy's order takes "-2", its path with it, as the files of the
// other importers' directories do.
Status build_planned_layers(ImportState& state) {
  std::vector<LayerName> names;
  for (const PlannedLayer& planned : state.planned) names.push_back(planned.named);
  dedupe_names(names);
  for (std::size_t i = 0; i < state.planned.size(); ++i) {
    const PlannedLayer& planned = state.planned[i];
    WICK_ASSIGN(ImportedLayer layer, build_telegraf_layers(planned.source, names[i].name, names[i].path,
                                                           planned.toml_text, planned.options));
    drop_top_level_warnings(layer.warnings);
    // A note of the whole file (a later document Psych never reads) stands
    // under no key.
    for (const YamlNote& note : planned.notes) {
      if (note.key.empty() || note.key.starts_with(kPrefix))
        layer.warnings.push_back(planned.source + ": " + note.text);
    }
    for (const std::string& key : planned.not_imported) {
      layer.warnings.push_back(key + " is not a Telegraf setting the import knows; not imported");
    }
    state.layers.push_back(std::move(layer));
  }
  return {};
}

std::vector<std::string> level_templates(const Json& level) {
  std::vector<std::string> templates;
  for (const char* single : {"path", "glob"}) {
    const Json& value = member_or_null(level, single);
    if (value.is_string()) templates.push_back(value.get<std::string>());
  }
  for (const char* many : {"paths", "globs"}) {
    const Json& values = member_or_null(level, many);
    if (!values.is_array()) continue;
    for (const Json& value : values) {
      if (value.is_string()) templates.push_back(value.get<std::string>());
    }
  }
  return templates;
}

}  // namespace

void collect_yaml_files(const std::filesystem::path& dir, const std::filesystem::path& base,
                        std::vector<std::string>& files) {
  collect(dir, base, files, 0);
}

void drop_top_level_warnings(std::vector<std::string>& warnings) {
  std::erase_if(warnings, [](const std::string& w) { return w.rfind("top-level", 0) == 0; });
}

Result<HieraImport> import_hiera(const std::filesystem::path& dir, const HieraImportOptions& options) {
  // Given hiera.yaml itself, the read below would fail as ".../hiera.yaml/hiera.yaml: Not a directory".
  std::error_code ec;
  if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
    return Error(dir.string() + ": not a directory: give the directory that holds hiera.yaml");
  }
  const std::filesystem::path config_path = dir / "hiera.yaml";
  WICK_ASSIGN(std::string text, read_input_file(config_path));
  // Puppet reads hiera.yaml as it reads a data file, byte order mark and
  // all: with the mark before "version: 5" it keeps that line alone and
  // falls back to its default hierarchy.
  std::vector<YamlNote> config_notes;
  auto parsed = read_hiera_data_yaml(text, config_notes);
  if (!parsed) return std::move(parsed).error().context("hiera.yaml: not valid YAML");
  const Json& config = *parsed;
  if (!is_five(member_or_null(config, "version"))) {
    return Error("hiera.yaml: only Hiera 5 hierarchies are imported");
  }
  std::string default_datadir = string_or(member_or_null(member_or_null(config, "defaults"), "datadir"), "data");
  const Json& hierarchy = member_or_null(config, "hierarchy");
  if (!hierarchy.is_array() || hierarchy.empty()) return Error("hiera.yaml: no hierarchy");

  ImportState state{options, {}, {}, {}, {}, {}, {}, {}};
  for (const YamlNote& note : config_notes) {
    if (note.key.empty()) state.warnings.push_back("hiera.yaml: " + note.text);
  }
  const std::size_t n = hierarchy.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Json& entry = hierarchy[i];
    std::string level_name = string_or(member_or_null(entry, "name"), "level");
    const Json& data_hash = member_or_null(entry, "data_hash");
    bool has_key = entry.is_object() && (entry.contains("mapped_paths") || entry.contains("uri"));
    if (has_key || (data_hash.is_string() && data_hash != "yaml_data")) {
      state.warnings.push_back("level " + wick::quoted(level_name) +
                               ": only yaml_data with path, paths, glob or globs is imported; skipped");
      continue;
    }
    HieraLevel level;
    level.index = i;
    level.slug = name_slug(level_name, "");
    if (level.slug.empty()) level.slug = "level-" + std::to_string(i + 1);
    level.precedence = static_cast<std::int64_t>(n - i) * 100;
    level.base = dir / string_or(member_or_null(entry, "datadir"), default_datadir);
    std::filesystem::path base_relative = level.base.lexically_relative(dir);
    level.base_text = lossy_utf8((base_relative.empty() ? level.base : base_relative).generic_string());

    std::vector<std::string> templates = level_templates(entry);
    if (templates.empty()) continue;
    std::vector<std::string> files;
    collect_yaml_files(level.base, level.base, files);
    std::set<std::string> claimed;
    for (const std::string& text_template : templates) {
      std::vector<PathTemplateSegment> segments = parse_path_template(text_template);
      for (const std::string& file : files) {
        std::vector<Capture> captures;
        if (claimed.count(file) != 0 || !match_path_template(segments, file, captures)) continue;
        claimed.insert(file);
        WICK_TRY(import_data_file(state, level, file, captures));
      }
    }
  }
  WICK_TRY(check_lookup_options(state.lookup, state.key_values, state.written_keys, module_keys()));
  WICK_TRY(build_planned_layers(state));
  for (std::string_view key : kPluginKeys) {
    auto levels = state.plugin_levels.find(std::string(key));
    if (levels == state.plugin_levels.end() || levels->second.size() < 2) continue;
    if (state.lookup.merge_keys.count(std::string(key)) != 0) continue;
    state.warnings.push_back(
        std::string(key) + " is set at " + std::to_string(levels->second.size()) +
        " levels with first-found lookup: in Puppet the most specific one replaces the others, as layers they "
        "add up; remove instances a more specific level drops with ensure = \"absent\"");
  }
  if (state.layers.empty()) {
    // The warnings say why what it sets was not imported.
    std::string why;
    for (const std::string& warning : state.warnings) why += (why.empty() ? " that is imported: " : "; ") + warning;
    return Error("no data file of " + config_path.string() + " sets telegraf::*" + why);
  }
  return HieraImport{std::move(state.layers), std::move(state.warnings)};
}

}  // namespace wick
