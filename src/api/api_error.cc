#include "api/api_error.h"

#include "api/diagnostic_reader.h"
#include "api/html_page_line.h"
#include "api/http_message.h"
#include "core/json.h"
#include "core/shown_text.h"

namespace wick {
namespace {

std::optional<std::string> string_member(const Json& body, std::string_view name) {
  const Json& member = member_or_null(body, name);
  if (!member.is_string()) return std::nullopt;
  return member.get<std::string>();
}

}  // namespace

std::string ApiError::message() const { return api_error_message(*this); }

ApiError api_error_from_response(const ApiResponse& response) {
  ApiError error;
  error.body = json_or_text(response.body);
  error.status = response.status;
  error.code = string_member(error.body, "code").value_or("");
  error.title = string_member(error.body, "title").value_or("HTTP " + std::to_string(response.status));
  error.detail = string_member(error.body, "detail");
  if (!error.detail && error.body.is_string() && !error.body.get_ref<const std::string&>().empty()) {
    // A failing server, or a proxy before it, may answer with a whole page:
    // its title tells what happened.
    const std::string& text = error.body.get_ref<const std::string&>();
    if (response.status < 500 || !is_html_page(response.headers, text)) {
      error.detail = text;
    } else if (std::string line = html_page_line(text); !line.empty()) {
      error.detail = std::move(line);
    }
  }
  const Json& diagnostics = member_or_null(error.body, "diagnostics");
  if (diagnostics.is_array()) {
    // One element that does not read empties the whole list.
    if (auto read = deserialize_diagnostics(diagnostics)) error.diagnostics = std::move(*read);
  }
  return error;
}

std::string api_error_message(const ApiError& error) {
  // The server's words, however long, stay on the program's one line.
  std::string text = std::to_string(error.status) + " " + shown_text(error.detail.value_or(error.title));
  if (!error.code.empty()) text += " (" + shown_text(error.code) + ")";
  return text;
}

}  // namespace wick
