// The settings of every plugin of a pipeline, for tests: one line per plugin
// in walk order (sections, then branch clauses and else bodies depth first),
// "section.plugin: " and the compact JSON of its settings.
#pragma once

#include <string>

#include "importers/logstash/lscl_ast.h"

namespace wick {

std::string settings_text(const PipelineConfig& config, bool support_escapes);

}  // namespace wick
