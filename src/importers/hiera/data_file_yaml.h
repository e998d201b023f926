// A Hiera data file's YAML as Puppet reads it, and hiera.yaml's, which it
// reads alike: Puppet hands Psych the text with the marks it begins with;
// libyaml, under Psych, skips one mark where the first line begins and
// reads that line one column right of the lines below. A comment or a
// blank line there is read as written; of a key there and more keys below
// it, Psych keeps the first key alone, and it refuses "---" there. A second
// mark is a character of the first line.
#pragma once

#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "importers/yaml_reader.h"

namespace wick {

// The data file's document as written, where Psych reads it so; the marks
// that make it read otherwise are refused, named.
Result<Json> read_hiera_data_yaml(std::string_view text, std::vector<YamlNote>& notes);

}  // namespace wick
