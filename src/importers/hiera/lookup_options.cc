#include "importers/hiera/lookup_options.h"

#include "core/json.h"
#include "core/unicode.h"

namespace wick {

namespace {

// A value as a refusal names it: a text quoted, anything else as JSON.
std::string option_value(const Json& value) {
  return value.is_string() ? wick::quoted(value.get<std::string>()) : value.dump();
}

}  // namespace

Status read_lookup_options(const Json& document, const std::string& source, HieraLookupOptions& options) {
  const Json& lookup = member_or_null(document, "lookup_options");
  if (lookup.is_null()) return {};
  if (!lookup.is_object()) {
    return Error(source +
                 ": lookup_options is not a hash, and Puppet's lookup fails for every key with \"value of "
                 "lookup_options must be a hash\"; write it as a hash of keys and their options");
  }
  for (const auto& [key, key_options] : lookup.items()) {
    const Json& merge = member_or_null(key_options, "merge");
    const Json& strategy = merge.is_object() && merge.contains("strategy") ? merge["strategy"] : merge;
    if (strategy == "hash" || strategy == "deep") options.merge_keys.insert(key);
    if (options.changing.count(key) != 0) continue;
    const Json& convert_to = member_or_null(key_options, "convert_to");
    if (!convert_to.is_null()) {
      options.changing[key] = {source, "convert_to " + option_value(convert_to)};
    } else if (strategy == "unique") {
      options.changing[key] = {source, "merge " + option_value(strategy)};
    }
  }
  return {};
}

Status check_changed_values(const HieraLookupOptions& options, const std::set<std::string>& written) {
  for (const auto& [key, changing] : options.changing) {
    if (written.count(key) == 0) continue;
    const std::string hands = changing.option.starts_with("convert_to ")
                                  ? "the value converted"
                                  : "an array of the values it finds on every level";
    return Error(changing.source + ": lookup_options gives " + key + " " + changing.option +
                 ", with which Puppet's lookup hands the module " + hands +
                 ", not the value a layer holds; remove the option to import the key");
  }
  return {};
}

}  // namespace wick
