#include "importers/telegraf/telegraf_import.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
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

Result<ImportedLayer> build_telegraf_file_layer(std::string_view source, std::string_view text,
                                                const ImportOptions& options) {
  std::string name = imported_object_name(source, "telegraf");
  std::string path = imported_file_path(options, name);
  return build_telegraf_layers(source, std::move(name), std::move(path), text, options, kSmallerFilesAdvice);
}

bool telegraf_directory_reads(const std::filesystem::path& relative) {
  const std::filesystem::path dir = relative.parent_path();
  return relative.extension() == ".conf" && (dir.empty() || dir == kIncludeDir);
}

Result<std::vector<ImportedLayer>> read_telegraf_config_dir(const std::filesystem::path& path,
                                                            const ImportOptions& options) {
  std::map<std::string, std::filesystem::path> files;
  std::error_code ec;
  // A path that is not there is said so, not taken for an empty directory.
  if (!std::filesystem::exists(path, ec)) {
    return Error(path.string() + ": " + (ec ? io_error_text(ec) : io_error_text(ENOENT)));
  }
  if (std::filesystem::is_regular_file(path, ec)) {
    files[lossy_utf8(path.filename().string())] = path;
  } else {
    auto is_conf = [](const std::filesystem::path& entry) {
      std::error_code entry_ec;
      return telegraf_directory_reads(entry.filename()) && std::filesystem::is_regular_file(entry, entry_ec);
    };
    for (const auto& dir : {path, path / kIncludeDir}) {
      auto listed = list_input_dir(dir, is_conf);
      if (!listed) continue;
      for (const auto& file : *listed) {
        std::string source = lossy_utf8(file.lexically_relative(path).generic_string());
        std::replace(source.begin(), source.end(), '\\', '/');
        files[source] = file;
      }
    }
  }
  if (files.empty()) return Error("no *.conf files in " + path.string());
  std::vector<ImportedLayer> layers;
  for (const auto& [source, file] : files) {
    WICK_ASSIGN(std::string text, read_input_file(file));
    WICK_ASSIGN(ImportedLayer layer, build_telegraf_file_layer(source, text, options));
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
