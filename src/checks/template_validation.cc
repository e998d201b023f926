#include "checks/template_validation.h"

#include "spec/kind_spec.h"

namespace wick {

void validate_template(std::string_view, const TemplateSpec&, std::vector<Diagnostic>&) {}

}  // namespace wick
