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

// Defined here, where the element types are complete. Written out rather
// than defaulted: clang 14, which builds the fuzz targets, crashes on the
// defaulted forms of these mutually recursive comparisons.
bool PluginBlock::operator==(const PluginBlock& other) const {
  return name == other.name && attributes == other.attributes && position == other.position;
}
bool ConfigArray::operator==(const ConfigArray& other) const { return items == other.items; }
bool ConfigHash::operator==(const ConfigHash& other) const { return entries == other.entries; }

}  // namespace wick
