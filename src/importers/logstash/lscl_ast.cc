#include "importers/logstash/lscl_ast.h"

namespace wick {

std::string_view section_kind_name(SectionKind kind) {
  switch (kind) {
    case SectionKind::input:
      return "input";
    case SectionKind::filter:
      return "filter";
    case SectionKind::output:
      return "output";
  }
  return "input";
}

// Defined here, where the element types are complete.
bool PluginBlock::operator==(const PluginBlock&) const = default;
bool ConfigArray::operator==(const ConfigArray&) const = default;
bool ConfigHash::operator==(const ConfigHash&) const = default;

}  // namespace wick
