/*
 * Keeps one constant table of loader traits and hands out either the row for a YamlTypes value or
 * the whole table.
 */
#include "importers/yaml_loader.h"

#include <array>

#include "importers/psych_tags.h"

namespace wick {

namespace {

// A trait a row leaves out keeps its default from YamlLoader, false or a null local_tags.
// Designated initializers must follow the order the struct declares its fields in.
constexpr std::array<YamlLoader, 3> kLoaders = {{
    // serde_yaml, under Vector.
    {.types = YamlTypes::core, .name = "Vector's YAML loader", .types_merge_tagged = true, .one_document = true},
    // go-yaml v2, under Filebeat and Winlogbeat.
    {.types = YamlTypes::beats,
     .name = "the Beats' YAML loader",
     .merges = true,
     .refuses_unmerged = true,
     .refuses_null_key = true,
     .text_keys_only = true,
     .refuses_slash_escape = true,
     .yaml_11_only = true,
     .refuses_second_mark = true,
     .keeps_later_marks = true},
    // Psych, under Puppet's lookup of Hiera data.
    {.types = YamlTypes::puppet,
     .name = "Puppet's YAML loader",
     .merges = true,
     .merges_quoted_key = true,
     .merges_aliased_key = true,
     .types_non_specific = true,
     .types_merge_tagged = true,
     .keys_by_kind = true,
     .refuses_null_key = true,
     .local_tags = psych_local_tag,
     .psych_tags = true},
}};

}  // namespace

const YamlLoader& yaml_loader(YamlTypes types) {
  for (const YamlLoader& loader : kLoaders) {
    if (loader.types == types) return loader;
  }
  // A value no row matches gets the first row, Vector's, so moving rows changes this fallback.
  return kLoaders.front();
}

// The span points into the static table, so it stays valid for the whole run.
std::span<const YamlLoader> yaml_loaders() { return kLoaders; }

}  // namespace wick
