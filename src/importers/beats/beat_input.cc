/*
 * Turns one input table of a Beats configuration into an Elastic Agent entry named "inputs.<id>",
 * whose options hold the type and a single stream. convert_beat_input settles type, id and enabled
 * state, and sends inputs of type log through log_to_filestream; other types keep their settings.
 * Handled keys are removed from the table as they are read, so what is left at the end is exactly
 * what no step recognised. This makes the order of steps matter. Problems the import can live with
 * go to the shared warnings list.
 */
#include "importers/beats/beat_input.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/json.h"
#include "importers/beats/beat_bool.h"
#include "importers/beats/dotted_keys.h"
#include "importers/credential_rule.h"
#include "importers/import_names.h"

namespace wick {

namespace {

// Types that pass without a warning. Others are kept too, but reported. log is absent because it
// has become filestream before a search here could happen.
constexpr std::array<std::string_view, 14> kPlainTypes = {
    "filestream", "journald", "tcp",   "udp",    "syslog",     "http_endpoint",  "unix",
    "httpjson",   "cel",      "kafka", "aws-s3", "gcp-pubsub", "azure-eventhub", "winlog"};

constexpr std::array<std::string_view, 6> kNdjsonKeys = {"overwrite_keys", "add_error_key", "message_key",
                                                         "expand_keys",    "document_id",   "ignore_decoding_error"};

constexpr std::array<std::string_view, 8> kMultilineKeys = {"pattern", "negate",        "match",       "max_lines",
                                                            "timeout", "flush_pattern", "count_lines", "skip_newline"};

// Old log option on the left, filestream option on the right, both as dotted paths. Only the place
// changes, not the value: backoff "1s" and max_backoff "10s" end up as init and max in one backoff
// table.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kRenames = {{
    {"exclude_files", "prospector.scanner.exclude_files"},
    {"recursive_glob.enabled", "prospector.scanner.recursive_glob"},
    {"symlinks", "prospector.scanner.symlinks"},
    {"scan_frequency", "prospector.scanner.check_interval"},
    {"close_inactive", "close.on_state_change.inactive"},
    {"close_renamed", "close.on_state_change.renamed"},
    {"close_removed", "close.on_state_change.removed"},
    {"close_eof", "close.reader.on_eof"},
    {"close_timeout", "close.reader.after_interval"},
    {"harvester_buffer_size", "buffer_size"},
    {"max_bytes", "message_max_bytes"},
    {"backoff", "backoff.init"},
    {"max_backoff", "backoff.max"},
}};

// Options that keep their name in filestream. A log option missing from both this list and the
// renames is still copied, but with a warning.
constexpr std::array<std::string_view, 16> kKeptOptions = {"id",
                                                           "paths",
                                                           "encoding",
                                                           "include_lines",
                                                           "exclude_lines",
                                                           "ignore_older",
                                                           "clean_inactive",
                                                           "clean_removed",
                                                           "harvester_limit",
                                                           "fields",
                                                           "fields_under_root",
                                                           "tags",
                                                           "processors",
                                                           "pipeline",
                                                           "keep_null",
                                                           "publisher_pipeline"};

// Removes the key and hands over its value. An absent key gives nullopt, while a key present with
// null gives an optional holding null, so a bare test of the result asks about presence, not
// content. The value is moved out first because erase invalidates the iterator.
std::optional<Json> take(Json& object, std::string_view key) {
  auto found = object.find(std::string(key));
  if (found == object.end()) return std::nullopt;
  Json value = std::move(*found);
  object.erase(found);
  return value;
}

// Absent keys are skipped, so the target gains no null entries, and whatever stays in the source
// is unhandled.
template <std::size_t N>
void move_keys(const std::array<std::string_view, N>& keys, Json& from, Json& to) {
  for (std::string_view key : keys) {
    if (auto value = take(from, key)) to[std::string(key)] = std::move(*value);
  }
}

// Call this after move_keys and after taking any specially handled key, since it reports
// everything still in the section.
void warn_left(std::string_view label, std::string_view section, const Json& left, std::string_view parser,
               std::vector<std::string>& warnings) {
  for (const auto& [key, value] : left.items()) {
    warnings.push_back(std::string(label) + ": " + std::string(section) + "." + key + " has no " + std::string(parser) +
                       " parser equivalent; not imported");
  }
}

// An id that is present wins over name even when it is not a string; in that case, or when the
// slug comes out empty, type and position are used, as in "tcp-2". With prefix_ids and an instance
// slug of "web" that becomes "web-tcp-2". The input is only read, so id stays in it.
std::string input_id(const InputSetting& setting, const Json& input, std::string_view type, std::size_t position) {
  std::string base;
  const Json& named = input.contains("id") ? input.at("id") : member_or_null(input, "name");
  if (named.is_string()) base = slugify(named.get_ref<const std::string&>(), "");
  if (base.empty()) base = slugify(type, "") + "-" + std::to_string(position);
  if (setting.prefix_ids) return std::string(setting.instance_slug) + "-" + base;
  return base;
}

}  // namespace

Result<Json> log_to_filestream(std::string_view label, Json old, std::vector<std::string>& warnings) {
  const std::string head(label);
  warnings.push_back(head +
                     ": log converted to filestream; files are read again from the start unless their state "
                     "is migrated");
  Json settings = Json::object();
  Json parsers = Json::array();
  // The value has already been taken out, so this warning is its only trace. Absent and null
  // sections stay silent.
  const auto not_a_table = [&](std::string_view key, const std::optional<Json>& value) {
    if (value && !value->is_object() && !value->is_null()) {
      warnings.push_back(head + ": " + std::string(key) + " is not a table; not imported");
    }
  };
  std::optional<Json> json = take(old, "json");
  not_a_table("json", json);
  if (json && json->is_object()) {
    // keys_under_root true gives an empty target, which puts decoded keys at the top level; false
    // or absent gives "json", the key the log input nests them under.
    WICK_ASSIGN(std::optional<bool> flat, beat_bool(take(*json, "keys_under_root"), head + ": json.keys_under_root"));
    Json parser{{"target", flat.value_or(false) ? "" : "json"}};
    move_keys(kNdjsonKeys, *json, parser);
    warn_left(label, "json", *json, "ndjson", warnings);
    parsers.push_back(Json{{"ndjson", std::move(parser)}});
  }
  // Filestream runs parsers in list order, so multiline is added after ndjson to keep the log
  // input's order of decoding first.
  std::optional<Json> multiline = take(old, "multiline");
  not_a_table("multiline", multiline);
  if (multiline && multiline->is_object()) {
    Json parser{{"type", take(*multiline, "type").value_or(Json("pattern"))}};
    move_keys(kMultilineKeys, *multiline, parser);
    warn_left(label, "multiline", *multiline, "multiline", warnings);
    parsers.push_back(Json{{"multiline", std::move(parser)}});
  }
  if (!parsers.empty()) settings["parsers"] = std::move(parsers);
  for (const auto& [from, to] : kRenames) {
    if (auto value = take_dotted_path(old, from)) set_dotted_path(settings, to, std::move(*value));
  }
  if (take(old, "backoff_factor")) {
    warnings.push_back(head + ": backoff_factor has no filestream equivalent; not imported");
  }
  // Only a true value loses behaviour and earns a warning. Taking the key in either case keeps it
  // out of the leftovers below.
  WICK_ASSIGN(std::optional<bool> tail, beat_bool(take(old, "tail_files"), head + ": tail_files"));
  if (tail.value_or(false)) {
    warnings.push_back(head +
                       ": tail_files has no filestream equivalent (ignore_inactive comes closest); not imported");
  }
  move_keys(kKeptOptions, old, settings);
  // Has to come last: any option not yet taken out would be reported here as unknown.
  for (auto& [key, value] : old.items()) {
    warnings.push_back(head + ": " + key + " is not a known log option; kept as is, check it");
    settings[key] = std::move(value);
  }
  return settings;
}

// An empty optional is a successful result meaning the input was skipped, with the reason in
// warnings.
Result<std::optional<BeatInputEntry>> convert_beat_input(const InputSetting& setting, const InputPlace& place,
                                                         Json input, std::vector<std::string>& warnings,
                                                         std::vector<UnwritableValue>& unwritable) {
  const std::string_view source = place.source;
  const std::size_t position = place.position;
  if (!input.is_object()) {
    warnings.push_back(std::string(source) + ": input " + std::to_string(position) + " is not a table; skipped");
    return std::optional<BeatInputEntry>();
  }
  // Type moves from the stream to the entry's options; a missing or non-string one counts as log.
  std::optional<Json> type_value = take(input, "type");
  std::string type = type_value && type_value->is_string() ? type_value->get<std::string>() : "log";
  // Computed before log becomes filestream, so an unnamed log input is numbered under its original
  // type.
  std::string id = input_id(setting, input, type, position);
  std::string label = std::string(source) + ": input " + id;
  WICK_ASSIGN(std::optional<bool> enabled, beat_bool(take(input, "enabled"), label + ": enabled"));
  if (!enabled.value_or(true)) {
    warnings.push_back(label + " is disabled; not imported");
    return std::optional<BeatInputEntry>();
  }
  if (take(input, "index")) {
    warnings.push_back(label + ": index is not imported: Elastic Agent writes data streams");
  }
  // Must run before input is moved from below, and while keys still have their source names.
  // Disabled inputs have already returned and add nothing.
  find_unwritable_values(input, source, std::string(place.path), unwritable);
  Json stream;
  if (type == "log") {
    WICK_ASSIGN(stream, log_to_filestream(label, std::move(input), warnings));
    type = "filestream";
  } else {
    stream = std::move(input);
    if (std::find(kPlainTypes.begin(), kPlainTypes.end(), type) == kPlainTypes.end()) {
      warnings.push_back(label + ": input type " + type + " kept as is; Elastic Agent may not run it");
    }
  }
  // Replaces any id carried over from the input: id "nginx" of a log input gives stream
  // "filestream-nginx" inside entry "inputs.nginx".
  stream["id"] = type + "-" + id;
  // Credentials an input holds are kept as the agent needs them, with a
  // warning each; only the output's moved into Secrets.
  warn_credentials_in_clear(label, stream, CredentialTool::beats, warnings);
  Json options{{"type", type}, {"streams", Json::array({std::move(stream)})}};
  // Processors from the setting go on the entry, while the input's own stay inside its stream.
  if (setting.processors != nullptr && !setting.processors->empty()) options["processors"] = *setting.processors;
  if (setting.route != nullptr) options["use_output"] = *setting.route;
  return std::optional<BeatInputEntry>(BeatInputEntry{"inputs." + id, Json{{"options", std::move(options)}}});
}

}  // namespace wick
