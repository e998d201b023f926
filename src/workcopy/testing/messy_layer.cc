/*
 * Keeps one untidy layer text and turns layer texts into their canonical form.
 */
#include "workcopy/testing/messy_layer.h"

#include <variant>

#include "checks/spec_file.h"

namespace wick::testing {

const std::string kMessyLayer =
    "kind   =   \"Layer\"\napiVersion=\"v1\"\n\n[spec]\nselector={}\nagentKind = 'telegraf'\n"
    "precedence=1\n[metadata]\nowner=\"team\"\nname    = \"web\"\n";

std::string canonical_layer(const std::string& text) {
  auto checked = canonical_spec_text(kMessyLayerPath, text);
  // Null when the variant holds anything but a string, which then becomes "<refused>".
  const std::string* out = std::get_if<std::string>(&checked);
  return out ? *out : "<refused>";
}

}  // namespace wick::testing
