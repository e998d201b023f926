/*
 * Turns Logstash pipeline text into layers: the text is parsed, its sections and nested
 * conditionals are walked in source order, and each plugin with a usable name becomes a JSON
 * instance keyed section.plugin.id. import_logstash takes one file or a directory's files and runs
 * import_logstash_pipeline on them one after another. What belongs to one file is gathered in a
 * PipelineConversion, while the caller's PipelineImportState carries the used ids and the filter
 * count on to the next file. Files must therefore go through in order with the same state, or ids
 * repeat and filter order starts over.
 */
#include "importers/logstash/pipeline_import.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "core/io_error.h"
#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "importers/credential_rule.h"
#include "importers/import_names.h"
#include "importers/imported_layer.h"
#include "importers/logstash/pipeline_check.h"
#include "importers/logstash/setting_value.h"
#include "importers/read_input_file.h"

namespace wick {

namespace {

struct PipelineConversion {
  std::vector<std::string> warnings;
  Json instances = Json::object();
  bool support_escapes = false;
  std::optional<NumberPastRange> past_range;  // the first met, which refuses the file
};

bool is_logstash_plugin_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(),
                                      [](char c) { return is_ascii_lower(c) || is_ascii_digit(c) || c == '_'; });
}

bool is_reserved(std::string_view id) { return id.size() >= 11 && id.substr(0, 11) == "glimmerwick"; }

void convert_pipeline_section(PipelineConversion& conversion, PipelineImportState& state,
                              const std::vector<PipelineStatement>& body, SectionKind kind,
                              const std::vector<BranchCondition>& conditions);

void convert_pipeline_plugin(PipelineConversion& conversion, PipelineImportState& state, SectionKind kind,
                             const std::vector<BranchCondition>& conditions, const PluginBlock& plugin) {
  const std::string section(section_kind_name(kind));
  // Checked before anything else, so a skipped plugin takes no id and no place in the filter
  // order.
  if (!is_logstash_plugin_name(plugin.name)) {
    conversion.warnings.push_back(section + " plugin " + wick::quoted(plugin.name) +
                                  ": not a plugin name Glimmerwick keys; skipped");
    return;
  }
  if (!conversion.past_range) conversion.past_range = number_past_range(plugin.attributes);
  Json options = settings_from_attributes(plugin.attributes, conversion.support_escapes);
  std::optional<std::string> given_id;
  if (options.contains("id")) {
    const Json& id = options["id"];
    // Copied out before the erase, which ends the reference; an id that is not a string is kept as
    // its JSON text, so a number 5 becomes "5".
    given_id = id.is_string() ? id.get<std::string>() : id.dump();
    options.erase("id");
  }
  // An id with nothing left after slugify, such as "!!", falls back to the plugin name. The
  // reserved test comes after that, so it also covers a plugin called glimmerwick_out, which
  // becomes c_glimmerwick_out.
  std::string candidate = given_id ? slugify(*given_id, "_") : "";
  if (candidate.empty()) candidate = plugin.name;
  if (is_reserved(candidate)) candidate = "c_" + candidate;
  std::string final_id = candidate;
  // The first free name wins: grok, then grok-2, then grok-3. The set is not split by section or
  // plugin, so an input and an output both called file become file and file-2.
  for (std::uint64_t n = 2; state.used_ids.count(final_id) != 0; ++n) {
    final_id = candidate + "-" + std::to_string(n);
  }
  if (given_id && final_id != *given_id) {
    conversion.warnings.push_back(section + " " + plugin.name + " id " + wick::quoted(*given_id) + ": renamed to " +
                                  wick::quoted(final_id) + " (ids are [a-z0-9_-], unique; glimmerwick* is reserved)");
  }
  state.used_ids.insert(final_id);
  if (!conditions.empty()) {
    if (kind == SectionKind::input) {
      conversion.warnings.push_back("input." + plugin.name + "." + final_id + ": inputs take no condition; " +
                                    join_conditions(conditions) + " dropped");
    } else {
      // Overwrites a setting called when; without conditions that setting is left as written.
      options["when"] = join_conditions(conditions);
    }
  }
  if (kind == SectionKind::filter) {
    // Orders run 0, 10, 20 through the whole import, overwriting an order setting of the plugin's
    // own.
    options["order"] = state.filter_count * 10;
    ++state.filter_count;
  }
  std::string key = section + "." + plugin.name + "." + final_id;
  for (const auto& [name, value] : options.items()) {
    if (value.is_string() && value.get_ref<const std::string&>().find("@{glimmerwick") != std::string::npos) {
      conversion.warnings.push_back(key + ": option " + name + " holds the reserved text @{glimmerwick");
    }
  }
  // Has to come before the next line, which moves the options away.
  warn_credentials_in_clear(key, options, CredentialTool::logstash, conversion.warnings);
  conversion.instances[key] = Json{{"options", std::move(options)}};
}

// For if [a] {...} else if [b] {...} else {...} the three bodies get [a], then !([a]) and ([b]),
// then !([a]) and !([b]). Conditions of enclosing branches come first. Plugins are met in source
// order, which fixes their ids and filter order.
void convert_pipeline_section(PipelineConversion& conversion, PipelineImportState& state,
                              const std::vector<PipelineStatement>& body, SectionKind kind,
                              const std::vector<BranchCondition>& conditions) {
  for (const PipelineStatement& statement : body) {
    if (const auto* plugin = std::get_if<PluginBlock>(&statement.node)) {
      convert_pipeline_plugin(conversion, state, kind, conditions, *plugin);
      continue;
    }
    const auto& branch = std::get<ConditionalBranch>(statement.node);
    std::vector<BranchCondition> negated;
    for (const IfClause& clause : branch.clauses) {
      std::vector<BranchCondition> inner = conditions;
      inner.insert(inner.end(), negated.begin(), negated.end());
      inner.push_back({false, clause.condition_text});
      convert_pipeline_section(conversion, state, clause.body, kind, inner);
      // Added only after the clause's own body is converted, so the negation binds the later
      // clauses and the else.
      negated.push_back({true, clause.condition_text});
    }
    if (branch.else_body) {
      std::vector<BranchCondition> inner = conditions;
      inner.insert(inner.end(), negated.begin(), negated.end());
      convert_pipeline_section(conversion, state, *branch.else_body, kind, inner);
    }
  }
}

}  // namespace

// The parentheses make a negation cover the whole condition: [a] or [b] turns into !([a] or [b]).
// An empty list gives an empty text.
std::string join_conditions(const std::vector<BranchCondition>& conditions) {
  if (conditions.size() == 1 && !conditions[0].negated) return conditions[0].text;
  std::string text;
  for (const BranchCondition& c : conditions) {
    if (!text.empty()) text += " and ";
    text += (c.negated ? "!(" : "(") + c.text + ")";
  }
  return text;
}

namespace {

// Logstash lists a directory through the glob "*", which passes over hidden
// files, and its loader passes over editors' backups, "name~".
bool is_pipeline_config_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.empty() || (name.front() != '.' && name.back() != '~');
}

}  // namespace

bool is_pipeline_config_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && is_pipeline_config_name(path);
}

bool pipeline_directory_reads(const std::filesystem::path&, const std::filesystem::path& relative) {
  // Decides from the path alone: "a.conf" has no parent path and passes, "sub/a.conf" does not.
  return !relative.empty() && relative.parent_path().empty() && is_pipeline_config_name(relative);
}

Result<ImportedLayer> import_logstash_pipeline(PipelineImportState& state, std::string_view source,
                                               std::string_view text, const ImportOptions& options,
                                               bool support_escapes, std::string name) {
  auto parsed = parse_pipeline_config(text, support_escapes);
  if (!parsed) {
    // An error without a PipelineConfigError cause is passed on unchanged; the others are rebuilt
    // with the source in front and their line kept.
    const auto* cause = parsed.error().cause<PipelineConfigError>();
    if (cause == nullptr) return std::move(parsed).error();
    return Error(ImportParseError(cause->line(), std::string(source) + ": " + cause->message()));
  }
  if (name.empty()) name = imported_object_name(source, "logstash");
  PipelineConversion conversion;
  conversion.support_escapes = support_escapes;
  for (const PipelineSection& section : parsed->sections) {
    convert_pipeline_section(conversion, state, section.body, section.kind, {});
  }
  // The walk only noted the number, so the refusal comes here, where the text is at hand to turn
  // its position into a line and column.
  if (const std::optional<NumberPastRange>& past = conversion.past_range) {
    const PipelineConfigError error =
        make_parse_error(text, past->position, past->setting + " => " + past->text + ": " + past->what);
    return Error(ImportParseError(error.line(), std::string(source) + ": " + error.message()));
  }
  if (conversion.instances.empty()) return Error(std::string(source) + ": no plugins");
  LayerParts parts;
  // Built from the name before the next line moves it away.
  parts.path = imported_file_path(options, name);
  parts.name = std::move(name);
  parts.source = std::string(source);
  parts.warnings = std::move(conversion.warnings);
  parts.agent_kind = "logstash";
  parts.instances = std::move(conversion.instances);
  parts.over_limit_advice = std::string(kSmallerFilesAdvice);
  return build_imported_layer_or_not_toml(std::move(parts), options);
}

Result<std::vector<ImportedLayer>> import_logstash(const std::filesystem::path& path, const ImportOptions& options,
                                                   bool support_escapes) {
  PipelineImportState state;
  std::vector<ImportedLayer> layers;
  std::error_code ec;
  // A missing path is not a regular file either, so it goes on to the directory listing, whose
  // error is returned.
  if (std::filesystem::is_regular_file(path, ec)) {
    WICK_ASSIGN(std::string text, read_input_file(path));
    std::string source = lossy_utf8(path.filename().string());
    WICK_ASSIGN(ImportedLayer layer, import_logstash_pipeline(state, source, text, options, support_escapes));
    layers.push_back(std::move(layer));
    return layers;
  }
  WICK_ASSIGN(std::vector<std::filesystem::path> files, list_input_dir(path, is_pipeline_config_file));
  if (files.empty()) return Error(path.string() + ": no config files");
  std::vector<std::string> sources;
  for (const auto& file : files) sources.push_back(lossy_utf8(file.filename().string()));
  // Two files of one stem are two layers, the later named with "-2"; a
  // layer's path follows from its name, so the paths are distinct too.
  const std::vector<std::string> names = imported_object_names(sources, "logstash");
  // files, sources and names share one index. The order of files decides which plugin gets the
  // plain id and the lower filter order. A failure in one file ends the import without any layers.
  for (std::size_t i = 0; i < files.size(); ++i) {
    WICK_ASSIGN(std::string text, read_input_file(files[i]));
    WICK_ASSIGN(ImportedLayer layer,
                import_logstash_pipeline(state, sources[i], text, options, support_escapes, names[i]));
    layers.push_back(std::move(layer));
  }
  return layers;
}

}  // namespace wick
