// The element selector of the journey script API, and its script text.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace wick {

struct RoleNameSelector {
  std::optional<std::string> role;
  std::optional<std::string> name;
  bool operator==(const RoleNameSelector&) const = default;
};
struct TextSelector {
  std::string text;
  bool operator==(const TextSelector&) const = default;
};
struct CssSelector {
  std::string css;
  bool operator==(const CssSelector&) const = default;
};
struct XPathSelector {
  std::string xpath;
  bool operator==(const XPathSelector&) const = default;
};
// A CSS selector matched through shadow roots.
struct PierceSelector {
  std::string pierce;
  bool operator==(const PierceSelector&) const = default;
};
struct FieldsSelector {
  std::optional<std::string> role, name, text, automationId, className, ocr, window;
  bool operator==(const FieldsSelector&) const = default;
};

using ElementSelector =
    std::variant<RoleNameSelector, TextSelector, CssSelector, XPathSelector, PierceSelector, FieldsSelector>;

// The selector as the object literal a script passes ("{ role: \"button\",
// name: \"Save\" }"), every value a JSON string literal. Never fails.
std::string render_selector(const ElementSelector& selector);

}  // namespace wick
