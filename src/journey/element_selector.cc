/*
 * Turns an element selector into the object literal that stands for it in script text.
 * render_selector visits the variant with Render, so a new alternative does not compile until
 * Render accepts it. Selectors with optional fields go through object_text, those with one
 * required string through one_item.
 */
#include "journey/element_selector.h"

#include <utility>
#include <vector>

#include "core/json_text.h"

namespace wick {
namespace {

using Items = std::vector<std::pair<const char*, const std::optional<std::string>*>>;

// Fields come out in the order listed, and one without a value is skipped: role "button" with no
// name gives { role: "button" }. The comma depends on what was already written, not on position,
// so a missing first field leaves no stray comma.
std::string object_text(const Items& items) {
  std::string out = "{ ";
  bool first = true;
  for (const auto& [key, value] : items) {
    if (!value->has_value()) continue;
    if (!first) out += ", ";
    first = false;
    out += key;
    out += ": ";
    out += json_string_literal(**value);
  }
  return out + " }";
}

std::string one_item(const char* key, const std::string& value) {
  return std::string("{ ") + key + ": " + json_string_literal(value) + " }";
}

struct Render {
  std::string operator()(const RoleNameSelector& s) const {
    return object_text({{"role", &s.role}, {"name", &s.name}});
  }
  std::string operator()(const TextSelector& s) const { return one_item("text", s.text); }
  std::string operator()(const CssSelector& s) const { return one_item("css", s.css); }
  std::string operator()(const XPathSelector& s) const { return one_item("xpath", s.xpath); }
  std::string operator()(const PierceSelector& s) const { return one_item("pierce", s.pierce); }
  std::string operator()(const FieldsSelector& s) const {
    return object_text({{"role", &s.role},
                        {"name", &s.name},
                        {"text", &s.text},
                        {"automationId", &s.automationId},
                        {"className", &s.className},
                        {"ocr", &s.ocr},
                        {"window", &s.window}});
  }
};

}  // namespace

std::string render_selector(const ElementSelector& selector) { return std::visit(Render{}, selector); }

}  // namespace wick
