// A readable text of a pipeline syntax tree, for tests: sections and plugins
// one per line, indented by two spaces per level, values inline. Strings keep
// their quotes and raw content; numbers are told from barewords by their
// first character. Positions are left out.
#pragma once

#include <string>

#include "importers/logstash/lscl_ast.h"

namespace wick {

std::string tree_text(const PipelineConfig& config);
std::string value_text(const ConfigValue& value);

// The shape of a parsed condition: operands as str, num(TEXT@OFFSET), sel,
// arr, call and re; expressions as "L in R", "L cmp R", "L =~", "!sel",
// "(...)" and "!(...)"; joined by their boolean operators.
std::string condition_shape(const ParsedCondition& condition);

}  // namespace wick
