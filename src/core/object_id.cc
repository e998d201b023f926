#include "core/object_id.h"

#include "core/unicode.h"

namespace wick {
namespace {

// "." and ".." are path steps, not names: sent as a segment, a proxy that
// normalises paths takes them for the collection or its parent.
bool is_path_step(std::string_view text) { return text == "." || text == ".."; }

}  // namespace

bool is_object_id(std::string_view text) { return !text.empty() && !is_path_step(text); }

std::optional<std::string> id_refusal(std::string_view text) {
  if (text.empty()) return "no id";
  if (is_path_step(text)) return "the id " + quoted(text) + ", which names no object";
  return std::nullopt;
}

}  // namespace wick
