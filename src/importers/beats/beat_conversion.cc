/*
 * Turns one Beat configuration from YAML text into a route, its Secrets and a table of inputs. The
 * steps share one mutable table and take their keys out of it, so what remains at the end is what
 * the import leaves, and the leftover warnings must come after them. Warnings and unwritable
 * values are gathered in lists handed from step to step. An error in a step ends the conversion,
 * while the warnings added before it stay in the caller's list.
 */
#include "importers/beats/beat_conversion.h"

#include <filesystem>
#include <utility>

#include "core/json.h"
#include "importers/beats/beat_bool.h"
#include "importers/beats/beat_input.h"
#include "importers/beats/beat_output.h"
#include "importers/beats/dotted_keys.h"
#include "importers/credential_rule.h"
#include "importers/import_names.h"
#include "importers/import_types.h"
#include "importers/toml_form.h"
#include "importers/unwritable_values.h"
#include "importers/yaml_reader.h"

namespace wick {

namespace {

// One element of an input list together with where it stood. The lists of the configuration and of
// its input files are joined into one, and messages must still name the right place afterwards.
struct CollectedInput {
  std::string source;
  std::string path;  // in the source: filebeat.inputs[0], [0] in an input file
  Json value;
};

// A value of the wrong kind is left out with a warning; a single text under
// tags is a list of one, as the Beats read it.
Result<Json> processor_list(std::string_view name, Json& config, std::vector<std::string>& warnings,
                            std::vector<UnwritableValue>& unwritable) {
  const auto not_imported = [&](std::string_view key, std::string_view kind) {
    warnings.push_back(std::string(name) + ": " + std::string(key) + " is not " + std::string(kind) + "; not imported");
  };
  Json processors = Json::array();
  if (std::optional<Json> fields = take_dotted_path(config, "fields"); fields && fields->is_object()) {
    // Searched before the move below empties it, and under the key the user wrote rather than the
    // processor's.
    find_unwritable_values(*fields, name, "fields", unwritable);
    // Taken only when fields is a table. Without one, fields_under_root stays in the configuration
    // and is reported as a leftover.
    WICK_ASSIGN(std::optional<bool> flat,
                beat_bool(take_dotted_path(config, "fields_under_root"), std::string(name) + ": fields_under_root"));
    // An empty target puts the fields at the root of the event. With fields {env: prod} and
    // fields_under_root true this gives target "" and fields {env: prod}; with false or nothing
    // the target is "fields".
    processors.push_back(
        Json{{"add_fields", Json{{"target", flat.value_or(false) ? "" : "fields"}, {"fields", std::move(*fields)}}}});
  } else if (fields && !fields->is_null()) {
    not_imported("fields", "a table");
  }
  if (std::optional<Json> tags = take_dotted_path(config, "tags"); tags && !tags->is_null()) {
    if (tags->is_string()) tags = Json::array({std::move(*tags)});
    if (tags->is_array()) {
      find_unwritable_values(*tags, name, "tags", unwritable);
      processors.push_back(Json{{"add_tags", Json{{"tags", std::move(*tags)}}}});
    } else {
      not_imported("tags", "a list");
    }
  }
  // The configuration's own processors go last, so that they run on events that already have the
  // fields and tags added above.
  if (std::optional<Json> own = take_dotted_path(config, "processors"); own && own->is_array()) {
    find_unwritable_values(*own, name, "processors", unwritable);
    for (Json& processor : *own) processors.push_back(std::move(processor));
  } else if (own && !own->is_null()) {
    not_imported("processors", "a list");
  }
  return processors;
}

// The elements of the list at `path` of `source`.
void add_inputs(std::string_view source, const std::string& path, Json list, std::vector<CollectedInput>& inputs) {
  // The list came by value, so its elements can be moved out. Their kind is not checked here: an
  // element that is no table still takes a place, and so a number, in the joined list.
  for (std::size_t i = 0; i < list.size(); ++i) {
    inputs.push_back({std::string(source), element_key_path(path, i), std::move(list[i])});
  }
}

// A list gives the names of its entries, passing over those whose module is no text. Any other
// value is read as a section with a path, and modules.d stands in when that path is no text.
void warn_modules(std::string_view name, const Json& modules, std::vector<std::string>& warnings) {
  std::vector<std::string> names;
  if (modules.is_array()) {
    for (const Json& module : modules) {
      const Json& text = member_or_null(module, "module");
      if (text.is_string()) names.push_back(text.get<std::string>());
    }
  } else {
    const Json& path = member_or_null(modules, "path");
    names.push_back(path.is_string() ? path.get<std::string>() : "modules.d");
  }
  for (const std::string& module : names) {
    warnings.push_back(std::string(name) + ": module " + module +
                       " needs its Elastic integration package; not imported");
  }
}

// Puts the configuration's own inputs before those of its input files, files in the order given.
// The order matters: an input without a usable id or name is later called by its position in this
// list.
Result<std::vector<CollectedInput>> filebeat_inputs(const BeatInstance& instance, Json& config,
                                                    std::vector<std::string>& warnings) {
  std::vector<CollectedInput> inputs;
  if (std::optional<Json> own = take_dotted_path(config, "filebeat.inputs"); own && own->is_array()) {
    add_inputs(instance.name, "filebeat.inputs", std::move(*own), inputs);
  }
  if (std::optional<Json> from_files = take_dotted_path(config, "filebeat.config.inputs");
      from_files && from_files->is_object()) {
    WICK_ASSIGN(const bool enabled, config_inputs_enabled(instance.name, *from_files));
    const Json& path = member_or_null(*from_files, "path");
    // Serves the warnings alone; the files themselves were found by the caller.
    const std::string shown = path.is_string() ? path.get<std::string>() : std::string("?");
    if (!enabled) {
      // Filebeat loads none of them: neither does the import.
      warnings.push_back(instance.name + ": filebeat.config.inputs (" + shown +
                         ") is disabled; its input files are not imported");
    } else if (instance.input_files.empty()) {
      // Looked for where Filebeat looks, none is there to import, and none
      // for Filebeat to load.
      const char* why = path.is_string() ? ": no file matches the path" : ": no path names their files";
      warnings.push_back(instance.name + ": filebeat.config.inputs (" + shown + ") are not imported" + why);
    }
    // A named empty list of the same const type lets the conditional below refer to one of two
    // existing vectors, with no copy made.
    const std::vector<InputFile> none;
    for (const InputFile& file : enabled ? instance.input_files : none) {
      // The file's name is the label, so its errors and notes point at it. No index_keys are
      // passed: a list index key in an input file is refused at once.
      WICK_ASSIGN(Json list, parse_beat_yaml(file.name, file.text, &warnings));
      if (list.is_array()) {
        add_inputs(file.name, "", std::move(list), inputs);
      } else {
        warnings.push_back(file.name + ": not a list of inputs; skipped");
      }
    }
  }
  for (std::string_view key : {"filebeat.modules", "filebeat.config.modules"}) {
    if (std::optional<Json> modules = take_dotted_path(config, key)) warn_modules(instance.name, *modules, warnings);
  }
  return inputs;
}

std::vector<CollectedInput> winlogbeat_inputs(const BeatInstance& instance, Json& config) {
  std::vector<CollectedInput> inputs;
  if (std::optional<Json> logs = take_dotted_path(config, "winlogbeat.event_logs"); logs && logs->is_array()) {
    for (Json& log : *logs) {
      // Replaces a type written in the entry: type: log under event_logs still becomes winlog. An
      // entry that is no table is left for the input conversion to skip with a warning.
      if (log.is_object()) log["type"] = "winlog";
    }
    add_inputs(instance.name, "winlogbeat.event_logs", std::move(*logs), inputs);
  }
  return inputs;
}

// Goes one level deep: setup: {kibana: ..., template: ...} gives setup.kibana and setup.template,
// while a scalar, a list or an empty table is reported by its own key. Called too early, it would
// report keys that are still to be imported.
void warn_leftovers(std::string_view name, const Json& config, std::vector<std::string>& warnings) {
  for (const auto& [key, value] : config.items()) {
    if (value.is_object() && !value.empty()) {
      for (const auto& [inner, unused] : value.items()) {
        warnings.push_back(std::string(name) + ": " + key + "." + inner + " is not imported");
      }
    } else {
      warnings.push_back(std::string(name) + ": " + key + " is not imported");
    }
  }
}

}  // namespace

Result<Json> parse_beat_yaml(std::string_view label, std::string_view text, std::vector<std::string>* warnings,
                             std::vector<IndexKey>* index_keys) {
  std::vector<YamlNote> notes;
  auto value = read_yaml(text, YamlTypes::beats, &notes);
  if (!value) {
    return Error(ImportParseError(std::nullopt, std::string(label) + ": not valid YAML: " + value.error().to_string()));
  }
  // Added before the dotted keys are expanded, so the notes reach the caller even when the
  // expansion is refused.
  if (warnings != nullptr) {
    for (const YamlNote& note : notes) warnings->push_back(std::string(label) + ": " + note.text);
  }
  auto expanded = expand_dotted_keys(*value, DottedKeyRules{is_output_credential_path, index_keys});
  if (!expanded) return Error(ImportParseError(std::nullopt, std::string(label) + ": " + expanded.error().to_string()));
  return expanded;
}

Result<bool> config_inputs_enabled(std::string_view name, const Json& section) {
  const Json& enabled = member_or_null(section, "enabled");
  // The empty consequence replaces the default clause, so this refusal does not say that the Beat
  // refuses to start.
  WICK_ASSIGN(const std::optional<bool> value,
              beat_bool(enabled, std::string(name) + ": filebeat.config.inputs.enabled", ""));
  return value.value_or(true);
}

std::string beat_instance_tag(BeatKind kind, std::string_view name) {
  // The stem drops directories and the last extension: filebeat.yml gives the slug filebeat and
  // the tag imported-filebeat.
  const std::string slug = name_slug(std::filesystem::path(std::string(name)).stem().string(), "");
  return "imported-" + (slug.empty() ? name_slug(beat_name(kind), "") : slug);
}

Result<BeatConversion> convert_beat_config(BeatKind kind, const BeatInstance& instance, bool prefix_ids,
                                           std::vector<std::string>& warnings) {
  return convert_beat_config(kind, instance, prefix_ids, beat_instance_tag(kind, instance.name), warnings);
}

Result<BeatConversion> convert_beat_config(BeatKind kind, const BeatInstance& instance, bool prefix_ids,
                                           std::string_view tag, std::vector<std::string>& warnings) {
  // Filled by the parse and judged near the end, when it is known which parts of the table were
  // taken.
  std::vector<IndexKey> index_keys;
  WICK_ASSIGN(Json config, parse_beat_yaml(instance.name, instance.text, &warnings, &index_keys));
  if (!config.is_object()) {
    return Error(ImportParseError(std::nullopt, instance.name + ": the top level is not a table"));
  }
  // The route's tag, made unique among the import's configurations, names
  // their inputs too: two configurations of one stem keep both their inputs.
  constexpr std::string_view kTagLead = "imported-";
  // The tag imported-web-2 gives web-2; a tag without the lead is used whole.
  const std::string slug(tag.starts_with(kTagLead) ? tag.substr(kTagLead.size()) : tag);
  BeatConversion conversion;
  WICK_ASSIGN(ConvertedOutput output,
              convert_beat_output(instance.name, tag, take_dotted_path(config, "output"), warnings));
  // Values a spec file cannot hold, where they stand in the configuration
  // or its input files, refused together once the conversion has met them.
  std::vector<UnwritableValue> unwritable;
  // Must come before the route is moved away on the next line.
  if (output.route) find_unwritable_values(output.route->settings, instance.name, output.path, unwritable);
  conversion.output = std::move(output.route);
  conversion.secrets = std::move(output.secrets);

  WICK_ASSIGN(const Json processors, processor_list(instance.name, config, warnings, unwritable));
  // Warned about here, for the list as a whole, because the same processors go to every input.
  warn_credentials_in_clear(instance.name + ": processors", processors, CredentialTool::beats, warnings);

  std::vector<CollectedInput> inputs;
  if (kind == BeatKind::Filebeat) {
    WICK_ASSIGN(inputs, filebeat_inputs(instance, config, warnings));
  } else {
    inputs = winlogbeat_inputs(instance, config);
  }
  warn_leftovers(instance.name, config, warnings);
  // A key the Beat reads as a list index is refused where the conversion
  // took it; left over, it goes into no layer, and its section's warning
  // says so.
  for (const IndexKey& key : index_keys) {
    // A null pointer means that a step took the part holding the key, which is then in the layer.
    // This needs the table as it is after the last take.
    if (json_pointer(config, key.at) == nullptr) {
      return Error(ImportParseError(std::nullopt, instance.name + ": " + key.refusal));
    }
  }

  // Holds pointers to the processors and to the name inside conversion.output, so neither may be
  // moved or replaced before the loop ends. A null name leaves the inputs without a use_output.
  const InputSetting setting{slug, prefix_ids, &processors, conversion.output ? &conversion.output->name : nullptr};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // The number counts from 1 and includes inputs that are skipped: after a disabled tcp-1 the
    // next one is still tcp-2.
    const InputPlace place{inputs[i].source, inputs[i].path, i + 1};
    WICK_ASSIGN(auto entry, convert_beat_input(setting, place, std::move(inputs[i].value), warnings, unwritable));
    // No entry means an input that was disabled or no table; its warning has been added already.
    if (!entry) continue;
    if (conversion.inputs.contains(entry->first)) {
      warnings.push_back(inputs[i].source + ": " + entry->first + " appears twice; the later one is kept");
    }
    // Replaces the earlier entry as a whole; the two are not merged.
    conversion.inputs[entry->first] = std::move(entry->second);
  }
  if (!unwritable.empty()) return unwritable_values_error(unwritable);
  return conversion;
}

}  // namespace wick
