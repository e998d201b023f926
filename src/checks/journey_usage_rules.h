// The offline rules of Journey and Usage documents, which configure the
// product's own agent.
#pragma once

#include <string_view>
#include <vector>

#include "core/diagnostic.h"

namespace wick {

struct Journey;
struct Usage;

void check_journey_rules(std::string_view file, const Journey& journey, std::vector<Diagnostic>& diagnostics);
void check_usage_rules(std::string_view file, const Usage& usage, std::vector<Diagnostic>& diagnostics);

}  // namespace wick
