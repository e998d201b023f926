#include "journey/chrome_import.h"

namespace wick {

Json typed_value_json(const TypedValue& value) {
  return Json{{"line", value.line}, {"selector", value.selector}, {"length", value.length}};
}

std::string ChromeImportError::message() const {
  return (kind_ == Kind::Recording ? "invalid recording: " : "invalid journey: ") + text_;
}

std::string ChromeImportError::debug() const {
  return std::string(kind_ == Kind::Recording ? "Recording" : "Journey") + "(\"" + text_ + "\")";
}

Result<ChromeImport> import_chrome_recording(const ChromeImportOptions&, const Json&) {
  return Error(ChromeImportError::recording("the import is not built yet"));
}

}  // namespace wick
