// One Filebeat or Winlogbeat configuration turned into the pieces of an
// Elastic Agent layer: its inputs as instances, at most one output route and
// the Secrets the route's credentials now refer to. What cannot be carried
// over is reported as a warning; the conversion itself reads no file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "importers/beats/beat_kind.h"
#include "importers/beats/dotted_keys.h"

namespace wick {

// An input file named by filebeat.config.inputs.path: its path relative to
// the configuration's directory ('/'-separated) and its text.
struct InputFile {
  std::string name;
  std::string text;
};

// One Beat configuration as read from disk.
struct BeatInstance {
  std::string name;  // the configuration's file name
  std::string text;
  // What filebeat.config.inputs.path names on disk.
  std::vector<InputFile> input_files;
};

struct OutputRoute {
  std::string name;  // the instance tag
  Json settings = Json::object();
};

struct BeatConversion {
  std::vector<std::string> secrets;  // in the order the credentials were found
  std::optional<OutputRoute> output;
  Json inputs = Json::object();  // "inputs.{id}" -> {"options": ...}
};

// The YAML text as a JSON value, typed as the Beats read YAML, with its dotted
// keys expanded. A YAML error is "{label}: not valid YAML: {reader's message}";
// dotted keys the Beats read otherwise are refused as "{label}: {why}", but
// an output's credential given twice, which becomes one Secret reference
// whichever value wins (the later, as dotted keys expand), and, when
// `index_keys` is given, keys the Beats read as list indexes, listed there
// with their refusals. Values kept as text where the Beats may read them
// otherwise are noted in `warnings`, each "{label}: {note}".
Result<Json> parse_beat_yaml(std::string_view label, std::string_view text,
                             std::vector<std::string>* warnings = nullptr, std::vector<IndexKey>* index_keys = nullptr);

// Whether Filebeat loads the files of filebeat.config.inputs (`section`, an
// object): its `enabled`, true when absent or null. A value the Beats do not
// read as a boolean is an ImportParseError naming the configuration `name`
// and the key, a variable reference one naming the variable.
Result<bool> config_inputs_enabled(std::string_view name, const Json& section);

// "imported-" and the slug of the configuration file's stem (the Beat's
// name when there is none): the name of the configuration's route; without
// "imported-", the prefix of its input ids when an import holds several
// configurations.
std::string beat_instance_tag(BeatKind kind, std::string_view name);

// Converts one configuration, appending warnings in the order the steps meet
// them. `prefix_ids` prefixes input ids with the instance slug.
Result<BeatConversion> convert_beat_config(BeatKind kind, const BeatInstance& instance, bool prefix_ids,
                                           std::vector<std::string>& warnings);

// The same with the route's name given: a layer of several configurations
// whose tags clash gives the later ones a suffix, and their input ids the
// same one (the tag without "imported-" is the prefix of the ids).
Result<BeatConversion> convert_beat_config(BeatKind kind, const BeatInstance& instance, bool prefix_ids,
                                           std::string_view tag, std::vector<std::string>& warnings);

}  // namespace wick
