#include "importers/hiera/lookup_options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "core/unicode.h"
#include "importers/hiera/hiera_interpolation.h"
#include "importers/hiera/ruby_key_pattern.h"

namespace wick {

namespace {

using File = HieraLookupOptions::File;

constexpr std::string_view kTelegrafPrefix = "telegraf::";

// The merge strategies Puppet's lookup knows, and the options each takes
// besides "strategy", with the kind of value each option takes.
struct MergeOption {
  std::string_view name;
  bool text;  // a text; else a boolean
};
constexpr std::array<std::string_view, 4> kStrategies = {"first", "unique", "hash", "deep"};
constexpr std::array<MergeOption, 5> kDeepOptions = {{{"knockout_prefix", true},
                                                      {"merge_debug", false},
                                                      {"merge_hash_arrays", false},
                                                      {"sort_merged_arrays", false},
                                                      {"preserve_unmergeables", false}}};

// The types whose conversion hands back a value of their own kind as it is.
struct KeptKind {
  std::string_view type;
  bool (*holds)(const Json&);
};
constexpr std::array<KeptKind, 6> kKeptKinds = {{
    {"Hash", [](const Json& v) { return v.is_object(); }},
    {"Array", [](const Json& v) { return v.is_array(); }},
    {"String", [](const Json& v) { return v.is_string(); }},
    {"Integer", [](const Json& v) { return v.is_number_integer(); }},
    {"Float", [](const Json& v) { return v.is_number_float(); }},
    {"Boolean", [](const Json& v) { return v.is_boolean(); }},
}};

// A value as a refusal names it: a text quoted, anything else as JSON.
std::string option_value(const Json& value) {
  return value.is_string() ? wick::quoted(value.get<std::string>()) : value.dump();
}

// A value as Ruby writes it in Puppet's messages: a text as it is.
std::string ruby_text(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Whether a lookup_options key whose interpolation a host fills in may
// become a key the import writes, or a pattern.
bool may_name_a_written_key(std::string_view key) {
  const std::string_view before = key.substr(0, key.find("%{"));
  return before.starts_with('^') || kTelegrafPrefix.starts_with(before) || before.starts_with(kTelegrafPrefix);
}

// One key of a host's merged lookup_options.
struct Entry {
  std::string name;
  const Json* value;
  const File* file;
  std::size_t group;  // the file that first gave the name, lowest level first
};

// The lookup_options of a host that reads `view`, merged as a hash merge
// merges them: the names in the order the levels give them from the lowest
// up, each with the value of the uppermost level that gives it.
std::vector<Entry> merged_options(const std::vector<const File*>& view) {
  std::vector<Entry> merged;
  std::map<std::string, std::size_t> at;
  std::size_t group = 0;
  for (auto file = view.rbegin(); file != view.rend(); ++file, ++group) {
    if (!(*file)->options.is_object()) continue;
    for (const auto& [name, value] : (*file)->options.items()) {
      auto [it, added] = at.emplace(name, merged.size());
      if (added) {
        merged.push_back({name, &value, *file, group});
      } else {
        merged[it->second].value = &value;
        merged[it->second].file = *file;
      }
    }
  }
  return merged;
}

// Whether a text within `value` (a value; keys are never knocked out)
// begins with `prefix`.
bool holds_text_starting(const Json& value, const std::string& prefix) {
  if (value.is_string()) return value.get_ref<const std::string&>().starts_with(prefix);
  if (!value.is_array() && !value.is_object()) return false;
  return std::any_of(value.begin(), value.end(), [&](const Json& v) { return holds_text_starting(v, prefix); });
}

bool no_options(const Json& value) { return value.is_null() || (value.is_boolean() && !value.get<bool>()); }

class KeyJudge {
 public:
  KeyJudge(const Entry& entry, const std::string& key, const std::vector<Json>& values)
      : entry_(entry), key_(key), values_(values) {}

  // The refusal, if any; `merges` set where a hash or deep merge applies.
  Status judge(bool& merges) const {
    const Json& options = *entry_.value;
    if (no_options(options)) return {};
    if (options.is_string()) {
      // Ruby reads an option from a text as the part of it that spells
      // the option's name.
      const std::string& text = options.get_ref<const std::string&>();
      if (text.find("merge") != std::string::npos) {
        return fails("the options " + option_value(options), "Unknown merge strategy: 'merge'");
      }
      if (text.find("convert_to") != std::string::npos) {
        return fails("the options " + option_value(options),
                     "could not parse 'convert_to': it names no type Puppet knows");
      }
      return {};
    }
    if (!options.is_object()) {
      return fails("the options " + option_value(options), options.is_boolean()
                                                               ? "undefined method `[]' for true:TrueClass"
                                                               : "no implicit conversion of String into Integer");
    }
    WICK_TRY(judge_merge(member_or_null(options, "merge"), merges));
    return judge_convert_to(member_or_null(options, "convert_to"));
  }

 private:
  std::string named() const {
    std::string text = entry_.file->source + ": lookup_options gives " + key_;
    if (entry_.name != key_) text += " (by the pattern " + wick::quoted(entry_.name) + ")";
    return text;
  }

  Error fails(const std::string& option, const std::string& message) const {
    return Error(named() + " " + option + ", with which Puppet's lookup of the key fails (" + message +
                 "); correct the option to import the key");
  }

  // A key no data file sets is handed nothing for an option to change.
  Status changes(const std::string& option, const std::string& hands) const {
    if (values_.empty()) return {};
    return Error(named() + " " + option + ", with which Puppet's lookup hands the module " + hands +
                 ", not the value a layer holds; remove the option to import the key");
  }

  Status judge_merge(const Json& merge, bool& merges) const {
    if (no_options(merge)) return {};
    const std::string option = "merge " + option_value(merge);
    const Json* strategy = &merge;
    if (merge.is_object()) {
      strategy = &member_or_null(merge, "strategy");
      if (strategy->is_null()) {
        return fails(option,
                     "The hash given as 'merge' must contain the name of a strategy in string form for the key "
                     "'strategy'");
      }
    }
    if (!strategy->is_string() ||
        std::find(kStrategies.begin(), kStrategies.end(), strategy->get<std::string>()) == kStrategies.end()) {
      return fails(option, "Unknown merge strategy: '" + ruby_text(*strategy) + "'");
    }
    const std::string name = strategy->get<std::string>();
    bool reshapes = false;  // deep's options that merge otherwise than layers add up
    if (merge.is_object() && merge.size() > 1) {
      for (const auto& item : merge.items()) {
        const std::string& setting = item.key();
        const Json& value = item.value();
        if (setting == "strategy") continue;
        const auto known = std::find_if(kDeepOptions.begin(), kDeepOptions.end(),
                                        [&](const MergeOption& o) { return o.name == setting; });
        if (name != "deep" || known == kDeepOptions.end()) {
          return fails(option, "The merge options has wrong type, unrecognized key '" + setting + "'");
        }
        if (value.is_null()) continue;
        if (known->text ? !value.is_string() : !value.is_boolean()) {
          return fails(option, "The merge options has wrong type, entry '" + setting +
                                   "' expects a value of type Undef or " + (known->text ? "String" : "Boolean"));
        }
        if (setting == "knockout_prefix") {
          // A value beginning with the prefix takes out what the levels
          // below give; without one the prefix does nothing.
          const std::string& prefix = value.get_ref<const std::string&>();
          reshapes = reshapes || std::any_of(values_.begin(), values_.end(),
                                             [&](const Json& v) { return holds_text_starting(v, prefix); });
        } else if (setting != "merge_debug") {
          reshapes = reshapes || value.get<bool>();
        }
      }
    }
    if (name == "unique") return changes(option, "an array of the values it finds on every level");
    if (name == "hash" || name == "deep") merges = true;
    // With one value found nothing is merged.
    if (reshapes && values_.size() > 1) {
      return changes(option, "the values of the levels merged otherwise than layers add up");
    }
    return {};
  }

  Status judge_convert_to(const Json& convert_to) const {
    if (convert_to.is_null()) return {};
    const Json& type = convert_to.is_array() && convert_to.size() == 1 ? convert_to[0] : convert_to;
    if (type.is_string()) {
      const auto kept = std::find_if(kKeptKinds.begin(), kKeptKinds.end(),
                                     [&](const KeptKind& k) { return k.type == type.get<std::string>(); });
      if (kept != kKeptKinds.end() && std::all_of(values_.begin(), values_.end(), kept->holds)) return {};
    }
    return changes("convert_to " + option_value(convert_to), "the value converted");
  }

  const Entry& entry_;
  const std::string& key_;
  const std::vector<Json>& values_;
};

// The options of `key` in a host's merged lookup_options: under its own
// name, else those of the first pattern that matches it.
Result<const Entry*> options_of(const std::vector<Entry>& merged, const std::vector<RubyKeyPattern>& patterns,
                                const std::string& key) {
  for (const Entry& entry : merged) {
    if (entry.name == key && !no_options(*entry.value)) return &entry;
  }
  const Entry* found = nullptr;
  std::size_t pattern = 0;
  for (const Entry& entry : merged) {
    if (!entry.name.starts_with('^')) continue;
    const RubyKeyPattern& compiled = patterns[pattern++];
    if (!compiled.matches(key)) continue;
    if (found == nullptr) {
      found = &entry;
      continue;
    }
    // Of two patterns a file gives, the first as written applies, and the
    // order a file's keys are written in is not kept.
    if (entry.group == found->group && *entry.value != *found->value) {
      return Error(entry.file->source + ": lookup_options gives " + key + " the options of two patterns, " +
                   wick::quoted(found->name) + " and " + wick::quoted(entry.name) +
                   ", and Puppet's lookup applies the one written first; write one of them");
    }
  }
  return found;
}

// Judges the options of `key`, given `values`, in a host's merged
// lookup_options: the refusal where `binding`, and `key` added to
// `merge_keys` where a hash or deep merge applies.
Status judge_key(const std::vector<Entry>& merged, const std::vector<RubyKeyPattern>& patterns, const std::string& key,
                 const std::vector<Json>& values, bool binding, std::set<std::string>& merge_keys) {
  Result<const Entry*> entry = options_of(merged, patterns, key);
  if (!entry) return binding ? Status(std::move(entry).error()) : Status();
  if (*entry == nullptr) return {};
  bool merges = false;
  Status judged = KeyJudge(**entry, key, values).judge(merges);
  if (merges) merge_keys.insert(key);
  return binding ? judged : Status();
}

}  // namespace

Status read_lookup_options(const Json& document, const std::string& source, bool every_host,
                           HieraLookupOptions& options) {
  if (!document.is_object() || !document.contains("lookup_options")) return {};
  const Json& lookup = document["lookup_options"];
  if (lookup.is_null()) {
    options.files.push_back({source, every_host, Json()});
    return {};
  }
  if (!lookup.is_object()) {
    return Error(source +
                 ": lookup_options is not a hash, and Puppet's lookup fails for every key with \"value of "
                 "lookup_options must be a hash\"; write it as a hash of keys and their options");
  }
  // A lookup fills in the keys and values of lookup_options as it fills in
  // data: each key's options are read as filled in.
  Json resolved = Json::object();
  std::map<std::string, std::string> written;  // resolved name -> as written
  for (const auto& [key, value] : lookup.items()) {
    Json entry = Json::object();
    entry[key] = value;
    if (std::optional<HieraInterpolation> found = resolve_constant_interpolations(entry, "lookup_options")) {
      const std::string at = " (at " + (found->path.empty() ? key : found->path) + ")";
      if (found->kind == HieraInterpolation::Kind::refused) {
        return Error(source + ": lookup_options holds the interpolation " + found->token + at +
                     ", which Puppet's lookup refuses, failing every lookup: " + found->reason);
      }
      if (!may_name_a_written_key(key)) continue;
      return Error(source + ": lookup_options holds the interpolation " + found->token + at +
                   ", which Hiera fills in for each host, so the options a host's lookup applies to the telegraf:: "
                   "keys are not known; write the key's options without it");
    }
    // The entry's one member, read through an iterator that lives on: the
    // proxy items() hands out dies with the statement that made it.
    const auto first = entry.begin();
    const std::string& name = first.key();
    const Json& options_value = first.value();
    if (auto [it, added] = written.emplace(name, key); !added) {
      return Error(source + ": lookup_options: duplicate key " + wick::quoted(name) + ": the keys " +
                   wick::quoted(it->second) + " and " + wick::quoted(key) +
                   " are one once Hiera interpolates them, and a lookup keeps one of them");
    }
    resolved[name] = options_value;
  }
  options.files.push_back({source, every_host, std::move(resolved)});
  return {};
}

Status check_lookup_options(HieraLookupOptions& options, const std::map<std::string, std::vector<Json>>& values,
                            const std::set<std::string>& written, const std::set<std::string>& looked_up) {
  // A host reads the files of every host and at most one of the others per
  // level: each file read by some hosts is judged with those of every host.
  std::vector<const File*> every;
  for (const File& file : options.files) {
    if (file.every_host) every.push_back(&file);
  }
  std::vector<std::vector<const File*>> views = {every};
  for (const File& file : options.files) {
    if (file.every_host) continue;
    std::vector<const File*> view;
    for (const File& other : options.files) {
      if (other.every_host || &other == &file) view.push_back(&other);
    }
    views.push_back(std::move(view));
  }
  for (const std::vector<const File*>& view : views) {
    if (view.size() > 1) {
      for (const File* file : view) {
        if (!file->options.is_null()) continue;
        const File* other = view.front() == file ? view[1] : view.front();
        return Error(file->source + ": lookup_options is null, and Puppet's lookup, which merges it with those of " +
                     other->source +
                     ", fails for every key (\"expects a Hash value, got Undef\"); write it as {} or remove it");
      }
    }
    const std::vector<Entry> merged = merged_options(view);
    std::vector<RubyKeyPattern> patterns;
    for (const Entry& entry : merged) {
      if (!entry.name.starts_with('^')) continue;
      RubyKeyPattern& pattern = patterns.emplace_back(entry.name);
      const std::string named = entry.file->source + ": lookup_options key " + wick::quoted(entry.name);
      switch (pattern.reading()) {
        case RubyKeyPattern::Reading::read:
          break;
        case RubyKeyPattern::Reading::refused_by_ruby:
          return Error(named + " is no regular expression Ruby reads (" + pattern.reason() +
                       "), and Puppet's lookup fails for every key; correct or remove it");
        case RubyKeyPattern::Reading::not_read:
          return Error(named + " is a regular expression this import does not read as Ruby does: " + pattern.reason() +
                       "; write it without that to import");
      }
    }
    // What a key no layer holds is handed is no concern of the import's,
    // but whether its levels merge.
    for (const auto& [key, key_values] : values) {
      WICK_TRY(judge_key(merged, patterns, key, key_values, written.contains(key), options.merge_keys));
    }
    // The module looks up each of its keys whether a data file sets it or
    // not, and options its lookup fails on fail the catalog on every host,
    // layers and all.
    for (const std::string& key : looked_up) {
      if (!values.contains(key)) WICK_TRY(judge_key(merged, patterns, key, {}, true, options.merge_keys));
    }
  }
  return {};
}

}  // namespace wick
