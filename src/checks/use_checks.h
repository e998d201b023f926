// The offline checks of a layer's template uses: `useDefaults` and each
// entry of `uses`, with their tags, alert labels and `with` values.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.h"

namespace wick {

struct LayerSpec;

// What the tag checks of one layer need to know.
struct UseTagContext {
  bool telegraf = false;  // tags and alert labels are a Telegraf feature
  std::string_view file;
};

// Appends the findings about `layer`'s useDefaults and uses.
void validate_uses(std::string_view file, const LayerSpec& layer, std::vector<Diagnostic>& diagnostics);

// The checks of one pair of tags and alert labels, all findings at `path`.
void validate_use_tags(const UseTagContext& context, std::string_view path,
                       const std::map<std::string, std::string>& tags,
                       const std::map<std::string, std::string>& alert_labels, std::vector<Diagnostic>& diagnostics);

}  // namespace wick
