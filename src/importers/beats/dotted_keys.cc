#include "importers/beats/dotted_keys.h"

#include <string>
#include <vector>

#include "core/json.h"
#include "core/text.h"

namespace wick {

Json expand_dotted_keys(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& element : value) out.push_back(expand_dotted_keys(element));
    return out;
  }
  if (!value.is_object()) return value;
  Json out = Json::object();
  for (const auto& [key, member] : value.items()) {
    Json expanded = expand_dotted_keys(member);
    std::vector<std::string_view> pieces = split_text(key, '.');
    Json* place = &out;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
      Json& next = (*place)[std::string(pieces[i])];
      if (!next.is_object()) next = Json::object();
      place = &next;
    }
    Json& last = (*place)[std::string(pieces.back())];
    if (last.is_object() && expanded.is_object()) {
      for (auto& [inner_key, inner] : expanded.items()) last[inner_key] = std::move(inner);
    } else {
      last = std::move(expanded);
    }
  }
  return out;
}

std::optional<Json> take_dotted_path(Json& object, std::string_view path) {
  if (!object.is_object()) return std::nullopt;
  std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) {
    auto found = object.find(std::string(path));
    if (found == object.end()) return std::nullopt;
    Json value = std::move(*found);
    object.erase(found);
    return value;
  }
  auto inner = object.find(std::string(path.substr(0, dot)));
  if (inner == object.end() || !inner->is_object()) return std::nullopt;
  std::optional<Json> taken = take_dotted_path(*inner, path.substr(dot + 1));
  if (inner->empty()) object.erase(inner);
  return taken;
}

void set_dotted_path(Json& object, std::string_view path, Json value) {
  std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) {
    object[std::string(path)] = std::move(value);
    return;
  }
  std::string first(path.substr(0, dot));
  if (!object.contains(first)) object[first] = Json::object();
  Json& inner = object[first];
  if (!inner.is_object()) return;
  set_dotted_path(inner, path.substr(dot + 1), std::move(value));
}

}  // namespace wick
