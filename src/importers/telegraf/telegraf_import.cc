#include "importers/telegraf/telegraf_import.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <optional>
#include <system_error>

#include "core/io_error.h"
#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "importers/credential_rule.h"
#include "importers/import_names.h"
#include "importers/imported_layer.h"
#include "importers/read_input_file.h"
#include "importers/toml_form.h"
#include "importers/unwritable_values.h"

namespace wick {

namespace {

// The directory of further *.conf files beside telegraf.conf.
constexpr const char* kIncludeDir = "telegraf.d";

constexpr std::array<std::string_view, 5> kPluginSections = {"inputs", "outputs", "processors", "aggregators",
                                                             "secretstores"};

bool is_plugin_section(std::string_view key) {
  return std::find(kPluginSections.begin(), kPluginSections.end(), key) != kPluginSections.end();
}

bool is_telegraf_plugin_name(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return is_ascii_lower(c) || is_ascii_digit(c) || c == '_'; });
}

// The number each numbered name ("inputs.cpu.{n}", "inputs.cpu.{slug}-{n}")
// tries first: every smaller one is taken, and names are never given up,
// so each name is found without trying the numbers before it again.
using NextNumbers = std::map<std::string, int, std::less<>>;

void add_instance(Json& instances, NextNumbers& next, std::vector<std::string>& warnings, const std::string& base,
                  Json table) {
  std::optional<std::string> alias;
  if (table.contains("alias")) {
    if (table["alias"].is_string()) alias = table["alias"].get<std::string>();
    table.erase("alias");
  }
  std::string slug = alias ? slugify(*alias, "_") : "";
  std::string name = alias && !slug.empty() ? base + "." + slug : base;
  if (instances.contains(name)) {
    const std::string stem = alias ? base + "." + slug + "-" : base + ".";
    int& n = next.try_emplace(stem, 2).first->second;
    for (name = stem + std::to_string(n); instances.contains(name); name = stem + std::to_string(n)) ++n;
    ++n;
  }
  if (alias && !name.ends_with(slug)) {
    warnings.push_back(name + ": alias " + wick::quoted(*alias) + " was taken; renamed");
  }
  warn_credentials_in_clear(name, table, CredentialTool::telegraf, warnings);
  instances[name] = Json{{"options", std::move(table)}};
}

// A plugin's table with its key path in the source.
struct PluginTable {
  std::string path;
  Json table;
};

// The plugins of a section; the values of their tables that a spec file
// cannot hold are appended to `unwritable`.
void walk_plugins(Json& instances, NextNumbers& next, std::vector<std::string>& warnings, const std::string& section,
                  const Json& plugins, std::string_view source, std::vector<UnwritableValue>& unwritable) {
  for (const auto& [plugin, value] : plugins.items()) {
    std::vector<PluginTable> tables;
    const std::string path = member_key_path(member_key_path("", section), plugin);
    if (value.is_array()) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& item = value[i];
        if (item.is_object() && !item.contains(std::string(kTomlDatetimeMember))) {
          tables.push_back({element_key_path(path, i), item});
        }
      }
    } else if (value.is_object() && !value.contains(std::string(kTomlDatetimeMember))) {
      tables.push_back({path, value});
    } else {
      warnings.push_back(section + "." + plugin + " is not a table; skipped");
      continue;
    }
    if (!is_telegraf_plugin_name(plugin)) {
      warnings.push_back(section + "." + plugin + ": plugin name not supported; skipped");
      continue;
    }
    for (PluginTable& table : tables) {
      find_unwritable_values(table.table, source, table.path, unwritable);
      add_instance(instances, next, warnings, section + "." + plugin, std::move(table.table));
    }
  }
}

bool is_table(const Json& value) { return value.is_object() && !value.contains(std::string(kTomlDatetimeMember)); }

}  // namespace

Result<ImportedLayer> build_telegraf_layers(std::string_view source, std::string name, std::string path,
                                            std::string_view text, const ImportOptions& options,
                                            std::string_view over_limit_advice) {
  WICK_ASSIGN(Json document, read_toml_input(source, text));
  Json instances = Json::object();
  NextNumbers next;
  Json tags = Json::object();
  std::vector<std::string> warnings;
  std::vector<UnwritableValue> unwritable;
  for (const auto& [key, value] : document.items()) {
    if (key == "agent" && is_table(value)) {
      find_unwritable_values(value, source, "agent", unwritable);
      warn_credentials_in_clear("settings.agent", value, CredentialTool::telegraf, warnings);
      instances["settings.agent"] = Json{{"options", value}};
    } else if (key == "global_tags" && is_table(value)) {
      for (const auto& [tag, tag_value] : value.items()) {
        if (tag_value.is_string()) {
          tags[tag] = tag_value;
        } else {
          WICK_ASSIGN(std::string inline_text, inline_toml_text(tag_value));
          tags[tag] = inline_text;
        }
      }
    } else if (is_plugin_section(key) && is_table(value)) {
      walk_plugins(instances, next, warnings, key, value, source, unwritable);
    } else {
      warnings.push_back("top-level " + wick::quoted(key) + " is not imported");
    }
  }
  if (!unwritable.empty()) return unwritable_values_error(unwritable);
  if (instances.empty() && tags.empty()) {
    return Error(std::string(source) + ": no plugins, [agent] or [global_tags]");
  }
  LayerParts parts;
  parts.name = std::move(name);
  parts.path = std::move(path);
  parts.source = std::string(source);
  parts.warnings = std::move(warnings);
  parts.agent_kind = "telegraf";
  if (!tags.empty()) parts.spec["tags"] = std::move(tags);
  parts.instances = std::move(instances);
  parts.over_limit_advice = std::string(over_limit_advice);
  return build_imported_layer_or_not_toml(std::move(parts), options);
}

namespace {

// Telegraf loads a file of its directory when the name ends in ".conf"
// after at least one character.
bool is_conf_name(std::string_view name) { return name.size() > 5 && name.ends_with(".conf"); }

// Telegraf's walk passes over directories such as Kubernetes' "..data",
// which hold the same files again.
bool is_passed_over_dir(std::string_view name) { return name.starts_with(".."); }

// Deep and wide enough for any real configuration directory; a larger tree
// (a link loop, the wrong directory) fails rather than being walked.
constexpr std::size_t kMaxIncludeDepth = 64;
constexpr std::size_t kMaxIncludeEntries = 10000;

// One file of the import: its source text and its path.
struct ConfFile {
  std::string source;
  std::filesystem::path path;
};

// Telegraf takes every entry named *.conf that is not a directory for a
// configuration file, a link too, and fails to start on a link that leads
// to a directory or to nothing: the import fails on it as well.
Status check_conf_link(const std::filesystem::path& entry) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(entry, ec))) return {};
  const std::filesystem::file_status target = std::filesystem::status(entry, ec);
  if (std::filesystem::is_regular_file(target)) return {};
  const char* leads_to = std::filesystem::is_directory(target)                    ? "a directory"
                         : target.type() == std::filesystem::file_type::not_found ? "nothing"
                                                                                  : "no regular file";
  return Error(lossy_utf8(entry.string()) + ": a link named *.conf that leads to " + leads_to +
               ", which Telegraf reads as a configuration file and fails to start on; remove the link or point it at "
               "a configuration file");
}

// The walk of a directory and of its telegraf.d, in Telegraf's order: each
// directory's entries by name, byte for byte, a subdirectory's files where
// its name falls.
class ConfWalk {
 public:
  explicit ConfWalk(const std::filesystem::path& root) : root_(root) {}

  Status walk(const std::filesystem::path& dir, std::size_t depth) {
    // A directory that cannot be listed, and an entry that cannot be read,
    // add nothing, as in Telegraf's walk.
    auto entries = list_input_dir(dir, [](const std::filesystem::path&) { return true; });
    if (!entries) return {};
    for (const std::filesystem::path& entry : *entries) {
      if (depth > 0 && ++entries_ > kMaxIncludeEntries) {
        return Error("reading " + (root_ / kIncludeDir).string() + ": more than " + std::to_string(kMaxIncludeEntries) +
                     " entries below it");
      }
      std::error_code ec;
      const std::string name = entry.filename().string();
      if (is_conf_name(name)) WICK_TRY(check_conf_link(entry));
      // The directory itself lists telegraf.d alone, links followed as
      // for the directory named; below it links are not followed.
      const auto status = depth == 0 ? std::filesystem::status(entry, ec) : std::filesystem::symlink_status(entry, ec);
      if (ec) continue;
      if (std::filesystem::is_directory(status)) {
        if (depth == 0 ? name != kIncludeDir : is_passed_over_dir(name)) continue;
        if (depth > kMaxIncludeDepth) {
          return Error("reading " + entry.string() + ": more than " + std::to_string(kMaxIncludeDepth) +
                       " directory levels below " + (root_ / kIncludeDir).string());
        }
        WICK_TRY(walk(entry, depth + 1));
      } else if (is_conf_name(name) && std::filesystem::is_regular_file(entry, ec)) {
        std::string source = lossy_utf8(entry.lexically_relative(root_).generic_string());
        std::replace(source.begin(), source.end(), '\\', '/');
        files_.push_back({std::move(source), entry});
      }
    }
    return {};
  }

  std::vector<ConfFile> files() && { return std::move(files_); }

 private:
  const std::filesystem::path root_;
  std::size_t entries_ = 0;
  std::vector<ConfFile> files_;
};

// The slug of the source's file stem, as imported_object_name takes it; a
// stem of dots alone takes the importer's name.
std::string stem_slug(std::string_view source) {
  return imported_object_name(source, "telegraf").substr(std::string_view("imported-").size());
}

// The slugs of the subdirectories of telegraf.d that hold the source, those
// that are empty left out.
std::vector<std::string> subdirectory_slugs(std::string_view source) {
  const std::vector<std::string_view> parts = split_text(source, '/');
  std::vector<std::string> slugs;
  if (parts.size() < 3 || parts.front() != kIncludeDir) return slugs;
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    std::string slug = name_slug(parts[i], ".");
    if (!slug.empty()) slugs.push_back(std::move(slug));
  }
  return slugs;
}

// A layer named after the file's stem alone.
LayerName stem_layer_name(const std::string& stem, const ImportOptions& options) {
  std::string name = "imported-" + stem;
  std::string path = imported_file_path(options, name);
  return {std::move(name), std::move(path)};
}

// Each file's layer is named after its stem, so that moving a file into a
// subdirectory of telegraf.d leaves its layer where it is. A file in a
// subdirectory whose stem another file of the import shares is named with
// its subdirectories too ("web/nginx.toml", "imported-web.nginx"); a name
// an earlier layer holds takes "-2", its path with it, and layers still at
// one path are told apart by dedupe_imported_paths.
std::vector<LayerName> layer_names(const std::vector<ConfFile>& files, const ImportOptions& options) {
  std::vector<std::string> stems;
  std::map<std::string, std::size_t, std::less<>> stem_counts;
  for (const ConfFile& file : files) ++stem_counts[stems.emplace_back(stem_slug(file.source))];
  std::vector<LayerName> names;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& stem = stems[i];
    const std::vector<std::string> subdirectories = subdirectory_slugs(files[i].source);
    if (stem_counts[stem] == 1 || subdirectories.empty()) {
      names.push_back(stem_layer_name(stem, options));
      continue;
    }
    const std::string joined_dots = joined(subdirectories, ".");
    const std::string joined_slashes = joined(subdirectories, "/");
    names.push_back({"imported-" + joined_dots + "." + stem,
                     imported_file_path(options, "imported-" + joined_slashes + "/" + stem)});
  }
  dedupe_names(names);
  return names;
}

}  // namespace

Result<ImportedLayer> build_telegraf_file_layer(std::string_view source, std::string_view text,
                                                const ImportOptions& options) {
  LayerName named = stem_layer_name(stem_slug(source), options);
  return build_telegraf_layers(source, std::move(named.name), std::move(named.path), text, options,
                               kSmallerFilesAdvice);
}

namespace {

// The directory as it resolves, when it is named telegraf.d.
std::optional<std::filesystem::path> include_dir(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::weakly_canonical(path, ec);
  if (ec) dir = std::filesystem::absolute(path, ec).lexically_normal();
  if (dir.filename().empty()) dir = dir.parent_path();
  if (dir.filename() != kIncludeDir) return std::nullopt;
  return dir;
}

}  // namespace

bool telegraf_directory_reads(const std::filesystem::path& input, const std::filesystem::path& relative) {
  std::vector<std::string> parts;
  for (const std::filesystem::path& part : relative) parts.push_back(part.string());
  if (parts.empty() || !is_conf_name(parts.back())) return false;
  if (parts.size() == 1) return true;
  // The subdirectories walked: those of telegraf.d, below the input or the
  // input itself.
  std::size_t first = 0;
  if (!include_dir(input)) {
    if (parts.front() != kIncludeDir) return false;
    first = 1;
  }
  return std::none_of(parts.begin() + first, parts.end() - 1,
                      [](const std::string& dir) { return dir == "." || dir == ".." || is_passed_over_dir(dir); });
}

Result<std::vector<ImportedLayer>> read_telegraf_config_dir(const std::filesystem::path& path,
                                                            const ImportOptions& options) {
  std::vector<ConfFile> files;
  std::error_code ec;
  // A path that is not there is said so, not taken for an empty directory.
  if (!std::filesystem::exists(path, ec)) {
    return Error(path.string() + ": " + (ec ? io_error_text(ec) : io_error_text(ENOENT)));
  }
  if (std::filesystem::is_regular_file(path, ec)) {
    files.push_back({lossy_utf8(path.filename().string()), path});
  } else if (const std::optional<std::filesystem::path> dir = include_dir(path)) {
    // Given telegraf.d itself, Telegraf walks all of it; its files are named
    // as when the directory above it is imported.
    ConfWalk walk(dir->parent_path());
    WICK_TRY(walk.walk(*dir, 1));
    files = std::move(walk).files();
  } else {
    ConfWalk walk(path);
    WICK_TRY(walk.walk(path, 0));
    files = std::move(walk).files();
  }
  if (files.empty()) return Error("no *.conf files in " + path.string());
  const std::vector<LayerName> names = layer_names(files, options);
  std::vector<ImportedLayer> layers;
  for (std::size_t i = 0; i < files.size(); ++i) {
    WICK_ASSIGN(std::string text, read_input_file(files[i].path));
    WICK_ASSIGN(ImportedLayer layer, build_telegraf_layers(files[i].source, names[i].name, names[i].path, text, options,
                                                           kSmallerFilesAdvice));
    layer.input_files = {files[i].path.string()};
    layers.push_back(std::move(layer));
  }
  dedupe_imported_paths(layers);
  return layers;
}

std::string plugin_of_instance_key(std::string_view key) {
  std::size_t first = key.find('.');
  if (first == std::string_view::npos) return std::string(key);
  std::size_t second = key.find('.', first + 1);
  return std::string(key.substr(0, second));
}

bool local_layer_defines_plugin(const ImportedLayer& layer, std::string_view plugin) {
  return std::any_of(layer.instances.begin(), layer.instances.end(),
                     [&](const std::string& key) { return plugin_of_instance_key(key) == plugin; });
}

std::size_t report_side_by_side_inputs(std::vector<ImportedLayer>& imported, const std::vector<ImportedLayer>& local) {
  std::size_t added = 0;
  for (ImportedLayer& layer : imported) {
    for (const std::string& key : layer.instances) {
      if (key.rfind("inputs.", 0) != 0) continue;
      std::string plugin = plugin_of_instance_key(key);
      std::string sources;
      for (const ImportedLayer& other : local) {
        if (!local_layer_defines_plugin(other, plugin)) continue;
        sources += (sources.empty() ? "" : ", ") + other.source;
      }
      if (sources.empty()) continue;
      layer.warnings.push_back(key + ": " + plugin + " is also in the local directory (" + sources +
                               "); side by side, Telegraf runs both");
      ++added;
    }
  }
  return added;
}

}  // namespace wick
