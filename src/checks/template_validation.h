// The offline checks of one Template document: its parameters, instances,
// forEach tags, useTag and alerts.
#pragma once

#include <string_view>
#include <vector>

#include "core/diagnostic.h"

namespace wick {

struct TemplateSpec;

// Appends every finding about `spec` to `diagnostics`; never fails.
void validate_template(std::string_view file, const TemplateSpec& spec, std::vector<Diagnostic>& diagnostics);

}  // namespace wick
