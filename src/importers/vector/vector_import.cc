/*
 * Turns Vector configuration into imported layers: one for a single file, or, for a directory, one
 * for each configuration file at its top and a last one combining its component subdirectories.
 * The reader is picked by extension and yields a JSON object, whose top-level keys
 * convert_vector_components sorts into components and global options before it builds the
 * instances. All ids are gathered before the first instance is made, because inputs are rewritten
 * from the complete map of renames. Values that a spec file cannot hold are gathered too, and end
 * the import with an error.
 */
#include "importers/vector/vector_import.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "core/json.h"
#include "core/one_of.h"
#include "core/text.h"
#include "core/unicode.h"
#include "importers/credential_rule.h"
#include "importers/import_names.h"
#include "importers/imported_layer.h"
#include "importers/read_input_file.h"
#include "importers/toml_form.h"
#include "importers/unwritable_values.h"
#include "importers/yaml_reader.h"

namespace wick {

namespace {

// Serves both as the top-level keys that hold components and as the names of the directories that
// hold component files.
constexpr std::array<std::string_view, 4> kSubdirectories = {"enrichment_tables", "sources", "transforms", "sinks"};
// Top-level keys that are dropped with a warning; a key in neither list becomes a global option.
constexpr std::array<std::string_view, 4> kRefused = {"api", "tests", "secret", "provider"};

// `conf/Vector.TOML` gives `toml`. A name whose one dot is its first character, such as `.json`,
// has no extension here.
std::string lower_extension(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\");
  std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  return ascii_lower(file.substr(dot + 1));
}

// Deeper than the JSON nesting bound, or the line of the first place that is.
std::optional<std::uint32_t> too_deep_json(std::string_view text) {
  // Brackets are counted without being matched, since a text that mixes them up fails in the
  // parser afterwards.
  int depth = 0;
  std::uint32_t line = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') ++line;
    if (in_string) {
      // Steps over the escaped character, so that `\"` does not end the string and expose the
      // brackets after it.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return line;
    }
    if (c == ']' || c == '}') --depth;
  }
  return std::nullopt;
}

// The reader's text without its exception-id prefix.
std::string_view json_exception_text(const Json::exception& e) {
  std::string_view what = e.what();
  // `[json.exception.parse_error.101] parse error ...` becomes `parse error ...`.
  if (what.starts_with("[json.exception.")) what.remove_prefix(std::min(what.size(), what.find("] ") + 2));
  return what;
}

// The DOM builder, refusing an integer beyond the 64-bit ranges, which the
// JSON library would otherwise read as an inexact float, and a key written
// twice in one object, of which the library would keep the later silently.
class StrictBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  // The second argument keeps exceptions on: a syntax error is thrown and caught in
  // read_json_config, while a refusal made in this class returns false, which stops the parse
  // without throwing.
  explicit StrictBuilder(Json& result) : json_sax_dom_parser(result, true) {}

  // An integer too large for 64 bits arrives here as a float along with its text.
  // `18446744073709551616` has neither dot nor exponent and is refused; `2.0` and `1e3` go on to
  // the library.
  bool number_float(Json::number_float_t value, const std::string& text) {
    if (text.find_first_of(".eE") == std::string::npos) {
      refused = "integer out of range: " + text;
      return false;
    }
    return json_sax_dom_parser::number_float(value, text);
  }

  bool start_object(std::size_t elements) {
    // One set of names for each open object, the innermost last, so the same key in a nested or
    // neighbouring object is no duplicate.
    open_keys_.emplace_back();
    return json_sax_dom_parser::start_object(elements);
  }

  bool end_object() {
    open_keys_.pop_back();
    return json_sax_dom_parser::end_object();
  }

  bool key(Json::string_t& name) {
    // Counted before the duplicate test, so that after a refusal the count is the position of the
    // repeated key, as line_of_key expects.
    ++keys_read;
    if (!open_keys_.back().insert(name).second) {
      refused = "duplicate key " + wick::quoted(name);
      return false;
    }
    return json_sax_dom_parser::key(name);
  }

  // Empty unless this class stopped the parse. Its first word matters: read_json_config looks for
  // "duplicate" to decide whether a line can be found.
  std::optional<std::string> refused;
  std::size_t keys_read = 0;

 private:
  std::vector<std::set<std::string>> open_keys_;
};

// The line of the `n`th key (counted from 1) of a JSON text that reads
// well up to it: a string followed by a ':'.
std::uint32_t line_of_key(std::string_view text, std::size_t n) {
  std::uint32_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
    if (text[i] != '"') continue;
    const std::uint32_t start_line = line;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\') ++i;
    }
    // Looks ahead with an index of its own. `i` stays on the closing quote, so the line ends
    // passed here are still counted by the outer loop.
    std::size_t after = i + 1;
    while (after < text.size() && is_blank_or_line_end(text[after])) ++after;
    // `n` goes down just for a string with a colon after it. In `{"a": "b", "a": 1}` with `n` = 2,
    // the value "b" is passed over and the second "a" is the match.
    if (after < text.size() && text[after] == ':' && --n == 0) return start_line;
  }
  return line;
}

std::uint32_t line_at(std::string_view text, std::size_t end) {
  std::uint32_t line = 1;
  for (std::size_t i = 0; i + 1 < end && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
  return line;
}

Result<Json> read_json_config(std::string_view name, std::string_view text) {
  if (auto line = too_deep_json(text)) {
    return Error(ImportParseError(
        *line, std::string(name) + ": not valid JSON: nested too deeply at line " + std::to_string(*line)));
  }
  // The JSON library takes a NUL byte for the end of the text, and would
  // pass over whatever follows it.
  if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    // The index from find counts from 0, hence the added one.
    std::uint32_t line = line_at(text, nul + 1);
    return Error(
        ImportParseError(line, std::string(name) + ": not valid JSON: a NUL byte at line " + std::to_string(line)));
  }
  try {
    Json value;
    StrictBuilder builder(value);
    // The returned flag is not needed: a syntax error throws, and a refusal by the builder leaves
    // its text in `refused`.
    Json::sax_parse(text, &builder);
    if (builder.refused && builder.refused->starts_with("duplicate")) {
      std::uint32_t line = line_of_key(text, builder.keys_read);
      return Error(ImportParseError(
          line, std::string(name) + ": not valid JSON: line " + std::to_string(line) + ": " + *builder.refused));
    }
    if (builder.refused) {
      return Error(ImportParseError(std::nullopt, std::string(name) + ": not valid JSON: " + *builder.refused));
    }
    return value;
  } catch (const Json::parse_error& e) {
    // A position past the end is drawn back to the last byte, so a final line end does not push
    // the reported line beyond the last line of the text.
    std::uint32_t line = line_at(text, std::min<std::size_t>(e.byte, text.size()));
    return Error(
        ImportParseError(line, std::string(name) + ": not valid JSON: " + std::string(json_exception_text(e))));
  } catch (const Json::out_of_range& e) {
    // A number past the range of a double; the reader gives no position.
    return Error(
        ImportParseError(std::nullopt, std::string(name) + ": not valid JSON: " + std::string(json_exception_text(e))));
  }
}

}  // namespace

// Yields an object or an error, which callers rely on when they walk its members. Any extension
// but `toml` and `json` is read as YAML, and so is a name without one. A null document counts as
// an empty table, while a list or a single value at the top is an error.
Result<Json> read_vector_config_file(std::string_view name, std::string_view text) {
  std::string format = lower_extension(name);
  Json value;
  if (format == "toml") {
    WICK_ASSIGN(value, read_toml_input(name, text));
  } else if (format == "json") {
    WICK_ASSIGN(value, read_json_config(name, text));
  } else {
    auto yaml = read_yaml(text);
    if (!yaml) {
      return Error(ImportParseError(std::nullopt, std::string(name) + ": not valid YAML: " + yaml.error().to_string()));
    }
    value = std::move(*yaml);
  }
  if (value.is_null()) return Json::object();
  if (!value.is_object()) {
    return Error(ImportParseError(std::nullopt, std::string(name) + ": the top level is not a table"));
  }
  return value;
}

namespace {

// `id` goes into the instance key, while key paths in a refusal use `written_id`, which the user
// can find in the input. `table` is a copy of its own, which add_instance changes and finally
// moves away.
struct VectorComponent {
  std::string section;
  std::string id;
  Json table;
  std::string written_id;  // the id as written, before any renaming
};

// The type becomes the middle part of a dotted instance key, where a dot of its own would blur the
// parts.
bool is_type_name(std::string_view type) {
  return std::all_of(type.begin(), type.end(),
                     [](char c) { return is_ascii_lower(c) || is_ascii_digit(c) || c == '_'; });
}

// Two ids that rename alike would name one component twice: the repeat is
// left out.
void rewrite_inputs(Json& inputs, const std::map<std::string, std::string>& renames) {
  // Works in two passes: the first renames in place, the second leaves out repeats. Just the names
  // a rename produced are checked, so an unrelated input written twice stays twice.
  Json rewritten = Json::array();
  std::set<std::string> renamed_names;
  for (Json& input : inputs) {
    if (input.is_string()) {
      std::string text = input.get<std::string>();
      std::size_t dot = text.find('.');
      // The lookup uses the part before the first dot, because an input may name one output of a
      // component. If `A b` was renamed to `a_b`, `A b.errors` becomes `a_b.errors`.
      auto renamed = renames.find(text.substr(0, dot));
      if (renamed != renames.end()) {
        input = dot == std::string::npos ? renamed->second : renamed->second + "." + text.substr(dot + 1);
        renamed_names.insert(input.get<std::string>());
      }
    }
  }
  for (Json& input : inputs) {
    // With that same rename, the inputs `A b` and `a_b` both end as `a_b`, and the second is
    // dropped.
    bool repeat = input.is_string() && renamed_names.contains(input.get<std::string>()) &&
                  std::find(rewritten.begin(), rewritten.end(), input) != rewritten.end();
    if (!repeat) rewritten.push_back(std::move(input));
  }
  inputs = std::move(rewritten);
}

// The components of one section (sources, transforms, sinks), each id made
// a valid one; a renamed id is noted in `renames`.
void collect_components(const std::string& section, const Json& value, std::vector<VectorComponent>& components,
                        std::map<std::string, std::string>& renames, std::vector<std::string>& warnings) {
  for (const auto& [id, component] : value.items()) {
    if (!component.is_object()) {
      warnings.push_back(section + "." + id + " is not a table; skipped");
      continue;
    }
    std::string renamed = slugify(id, "_");
    // 11 is the length of the reserved prefix: `glimmerwick1` becomes `c_glimmerwick1`. An id of
    // which nothing is left becomes `c_`.
    if (renamed.empty() || (renamed.size() >= 11 && renamed.rfind("glimmerwick", 0) == 0)) {
      renamed = "c_" + renamed;
    }
    if (renamed != id) {
      warnings.push_back(section + "." + id + ": renamed to " + wick::quoted(renamed) +
                         " (component ids are [a-z0-9_-]; glimmerwick* is reserved)");
      // One map serves all sections, since an input names a component by its id without the
      // section.
      renames[id] = renamed;
    }
    for (const VectorComponent& earlier : components) {
      // Warns when a rename had a part in the clash, on either side. The same id left unchanged in
      // two sections passes silently. One warning is enough, so the search ends at the first
      // match.
      if (earlier.id == renamed && (renamed != id || renames.contains(earlier.written_id))) {
        warnings.push_back(section + "." + id + ": id " + wick::quoted(renamed) + " is also the id of " +
                           earlier.section + "." + earlier.written_id + "; inputs that name it are ambiguous");
        break;
      }
    }
    components.push_back({section, renamed, component, id});
  }
}

// The instance of one component, keyed "{section}.{type}.{id}", its inputs
// following the renames; one without a supported type is skipped.
void add_instance(VectorComponent& c, const std::map<std::string, std::string>& renames, Json& instances,
                  std::vector<std::string>& warnings, std::string_view source,
                  std::vector<UnwritableValue>& unwritable) {
  // Copied before the erase below, which destroys the member. A missing type becomes null and
  // takes the same way out as one that is not a string. The type leaves the options because the
  // instance key carries it.
  const Json type = c.table.contains("type") ? c.table["type"] : Json();
  c.table.erase("type");
  if (!type.is_string()) {
    warnings.push_back(c.section + "." + c.id + " has no type; skipped");
    return;
  }
  const std::string& type_name = type.get_ref<const std::string&>();
  if (!is_type_name(type_name)) {
    warnings.push_back(c.section + "." + c.id + ": type " + wick::quoted(type_name) + " not supported; skipped");
    return;
  }
  // Placed after the skips, so a component that is left out refuses nothing, and before the inputs
  // are rewritten, so the paths show the input as written: `ratio` of the sink `my out` is named
  // `sinks."my out".ratio`.
  find_unwritable_values(c.table, source, member_key_path(member_key_path("", c.section), c.written_id), unwritable);
  // A single name becomes a list of one, so that the renaming below has one form to handle.
  if (c.table.contains("inputs") && c.table["inputs"].is_string()) {
    c.table["inputs"] = Json::array({c.table["inputs"]});
  }
  if (c.table.contains("inputs") && c.table["inputs"].is_array() && !renames.empty()) {
    rewrite_inputs(c.table["inputs"], renames);
  }
  std::string key = c.section + "." + type_name + "." + c.id;
  warn_credentials_in_clear(key, c.table, CredentialTool::vector, warnings);
  // A clash needs the same section, type and final id: `a b` renamed to `a_b` beside a written
  // `a_b` of the same type. With different types both are kept.
  if (instances.contains(key)) {
    warnings.push_back(c.section + "." + c.written_id + ": " + key + " appears twice; the later one is kept");
  }
  instances[key] = Json{{"options", std::move(c.table)}};
}

}  // namespace

Result<ImportedLayer> convert_vector_components(std::string_view source, const Json& table,
                                                const ImportOptions& options, std::string_view over_limit_advice,
                                                std::string name) {
  // A caller that imports several files passes names already told apart; an empty one asks for a
  // name made from the source.
  if (name.empty()) name = imported_object_name(source, "vector");
  std::vector<std::string> warnings;
  Json globals = Json::object();
  std::vector<VectorComponent> components;
  std::map<std::string, std::string> renames;
  Json instances = Json::object();
  for (const auto& [key, value] : table.items()) {
    if (one_of(kSubdirectories, key)) {
      if (!value.is_object()) {
        warnings.push_back(key + " is not a table; skipped");
        continue;
      }
      collect_components(key, value, components, renames, warnings);
    } else if (one_of(kRefused, key)) {
      warnings.push_back("top-level " + wick::quoted(key) + " is not imported");
    } else {
      globals[key] = value;
    }
  }
  std::vector<UnwritableValue> unwritable;
  for (VectorComponent& c : components) add_instance(c, renames, instances, warnings, source, unwritable);
  // Global options stand at the top of the input, so their path starts empty. They are searched
  // before the error is returned, so that one refusal covers them and the components.
  find_unwritable_values(globals, source, "", unwritable);
  if (!unwritable.empty()) return unwritable_values_error(unwritable);
  if (!globals.empty()) {
    warn_credentials_in_clear("settings.global", globals, CredentialTool::vector, warnings);
    // This key cannot clash with a component's, which begins with one of the four section names.
    instances["settings.global"] = Json{{"options", std::move(globals)}};
  }
  // Reached, for example, by an input that holds nothing but an `api` table.
  if (instances.empty()) return Error(std::string(source) + ": no components or global options");
  // The helpers leave the source out of their warnings; it is put in front of each one here.
  for (std::string& warning : warnings) warning = std::string(source) + ": " + warning;
  LayerParts parts;
  parts.path = imported_file_path(options, name);
  // Moved after the path has been made from it; the other order would build the path from a
  // moved-from name.
  parts.name = std::move(name);
  parts.source = std::string(source);
  parts.warnings = std::move(warnings);
  parts.agent_kind = "vector";
  parts.instances = std::move(instances);
  parts.over_limit_advice = std::string(over_limit_advice);
  return build_imported_layer_or_not_toml(std::move(parts), options);
}

namespace {

// Case counts here, so a directory import passes over `a.YAML`. A file named outright is not put
// to this test.
bool has_config_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  return ext == ".yml" || ext == ".yaml" || ext == ".json" || ext == ".toml";
}

// The section of a file that lies in a component directory (sinks/bh.yaml),
// by the path as given: the directory's import reads it so.
std::optional<std::string> component_section(const std::filesystem::path& file) {
  std::error_code ec;
  // Made absolute so that a bare `bh.yaml`, given from within `sinks`, still shows the directory
  // it lies in.
  const std::filesystem::path dir = std::filesystem::absolute(file, ec).lexically_normal().parent_path();
  const std::string name = dir.filename().string();
  if (ec || !one_of(kSubdirectories, name)) return std::nullopt;
  return name;
}

// A component file: the whole of it is the component, named by its own
// file, so what it holds that a spec file cannot is refused by that name.
Result<Json> read_component_file(const std::filesystem::path& file, const std::string& name) {
  WICK_ASSIGN(std::string text, read_input_file(file));
  WICK_ASSIGN(Json component, read_vector_config_file(name, text));
  std::vector<UnwritableValue> unwritable;
  // Searched here because convert_vector_components would name the combined source instead. The
  // path starts empty, so a key is named as it stands in its file: `since`, not
  // `sources.in.since`.
  find_unwritable_values(component, name, "", unwritable);
  if (!unwritable.empty()) return unwritable_values_error(unwritable);
  return component;
}

// A component directory given alone (HOST/sinks) is read by the import of
// the configuration directory above it, each file one component: its
// files are no configurations of their own. The refusal names the
// directory to import instead.
Status check_not_component_directory(const std::filesystem::path& path) {
  std::filesystem::path given = path.lexically_normal();
  // `HOST/sinks/` has an empty last part after normalizing; its parent is `HOST/sinks`.
  if (given.filename().empty()) given = given.parent_path();
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(given, ec).lexically_normal();
  const std::string name = absolute.filename().string();
  if (ec || !one_of(kSubdirectories, name)) return {};
  const bool named = !given.empty() && given.filename() != "." && given.filename() != "..";
  // The advice keeps to the path as given: `HOST/sinks` leads to `HOST`, and a bare `sinks` to
  // `.`.
  std::filesystem::path above = named ? given.parent_path() : absolute.parent_path();
  if (above.empty()) above = ".";
  return Error(path.string() + " holds the " + name +
               " of the Vector configuration directory above it, one component a file: import " + above.string());
}

}  // namespace

// The span stays valid for the whole run, as the array behind it has static storage.
std::span<const std::string_view> vector_component_directories() { return kSubdirectories; }

bool is_vector_config_file(const std::filesystem::path& path) {
  // With the error code, a path that cannot be examined gives false instead of an exception.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && has_config_extension(path);
}

// Judges by the relative path alone, to match what import_vector reads: `a.yaml` and
// `sinks/b.yaml` count, `sinks/deep/b.yaml` does not.
bool vector_directory_reads(const std::filesystem::path&, const std::filesystem::path& relative) {
  const std::filesystem::path dir = relative.parent_path();
  return has_config_extension(relative) && (dir.empty() || std::find(kSubdirectories.begin(), kSubdirectories.end(),
                                                                     dir.string()) != kSubdirectories.end());
}

Result<std::vector<ImportedLayer>> import_vector(const std::filesystem::path& path, const ImportOptions& options) {
  std::vector<ImportedLayer> layers;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    std::string source = lossy_utf8(path.filename().string());
    Json table;
    // A file of a component directory imported alone is the component it
    // is in its directory's import, not a configuration of global settings.
    if (const std::optional<std::string> section = component_section(path)) {
      WICK_ASSIGN(Json component, read_component_file(path, source));
      // Wraps the component so that the conversion meets the shape of a full configuration:
      // `sinks/bh.yaml` becomes `{"sinks": {"bh": ...}}`.
      table[*section][lossy_utf8(path.stem().string())] = std::move(component);
    } else {
      WICK_ASSIGN(std::string text, read_input_file(path));
      WICK_ASSIGN(table, read_vector_config_file(source, text));
    }
    WICK_ASSIGN(ImportedLayer layer, convert_vector_components(source, table, options));
    layers.push_back(std::move(layer));
    return layers;
  }
  // Comes before the listing, as each file in `sinks` would otherwise be converted as a whole
  // configuration.
  WICK_TRY(check_not_component_directory(path));
  WICK_ASSIGN(std::vector<std::filesystem::path> files, list_input_dir(path, is_vector_config_file));
  const std::string dir_name = input_directory_name(path);
  // Each file's layer, and last that of the component files, named apart
  // (a.yaml and a.toml): a layer's path follows from its name.
  std::vector<std::string> sources;
  for (const auto& file : files) sources.push_back(lossy_utf8(file.filename().string()));
  // The combined layer takes part in the naming even if no component file turns up, so `names` has
  // one entry more than `files`, and its last is that layer's.
  sources.push_back(dir_name + ".d");
  const std::vector<std::string> names = imported_object_names(sources, "vector");
  for (std::size_t i = 0; i < files.size(); ++i) {
    WICK_ASSIGN(std::string text, read_input_file(files[i]));
    WICK_ASSIGN(Json table, read_vector_config_file(sources[i], text));
    WICK_ASSIGN(ImportedLayer layer,
                convert_vector_components(sources[i], table, options, kSmallerFilesAdvice, names[i]));
    layers.push_back(std::move(layer));
  }
  Json combined = Json::object();
  std::vector<std::string> component_files;
  for (std::string_view subdirectory : kSubdirectories) {
    auto listed = list_input_dir(path / subdirectory, is_vector_config_file);
    // A listing that fails is passed over, since a configuration may have just some of these
    // directories.
    if (!listed) continue;
    Json section = Json::object();
    for (const auto& file : *listed) {
      // Relative to the imported directory and with forward slashes, so messages say
      // `sources/in.toml` on each platform.
      std::string name = lossy_utf8(file.lexically_relative(path).generic_string());
      std::replace(name.begin(), name.end(), '\\', '/');
      WICK_ASSIGN(Json component, read_component_file(file, name));
      section[lossy_utf8(file.stem().string())] = std::move(component);
      component_files.push_back(file.string());
    }
    // A directory without configuration files adds no section, so `combined` stays empty if none
    // of them holds any.
    if (!section.empty()) combined[std::string(subdirectory)] = std::move(section);
  }
  if (!combined.empty()) {
    // One layer of every component file: smaller files make no more layers.
    WICK_ASSIGN(ImportedLayer layer, convert_vector_components(sources.back(), combined, options, "", names.back()));
    // The layer's source is a made-up name ending in `.d`, so the paths of the files it came from
    // are recorded here.
    layer.input_files = std::move(component_files);
    layers.push_back(std::move(layer));
  }
  if (layers.empty()) return Error("no Vector config files in " + path.string());
  return layers;
}

}  // namespace wick
