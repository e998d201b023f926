#include "importers/imported_layer.h"

#include <variant>

#include "checks/spec_file.h"
#include "core/json.h"
#include "importers/toml_form.h"

namespace wick {

namespace {

Json strip_array_item(const Json& item) {
  if (item.is_object() && item.size() == 1 && item.begin().value().is_null()) {
    Json kept = Json::object();
    kept[item.begin().key()] = Json::object();
    return kept;
  }
  return strip_nulls(item);
}

}  // namespace

Json strip_nulls(const Json& value) {
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, member] : value.items()) {
      if (!member.is_null()) out[key] = strip_nulls(member);
    }
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) {
      if (!item.is_null()) out.push_back(strip_array_item(item));
    }
    return out;
  }
  return value;
}

Result<RenderedFile> render_imported_file(std::string path, Json document,
                                          std::vector<std::string>& notes) {
  WICK_ASSIGN(std::string text, json_to_toml_text(strip_nulls(document)));
  Checked<SpecFile> checked = load_spec_file(path, text);
  if (auto* findings = std::get_if<std::vector<Diagnostic>>(&checked)) {
    // A finding of the whole file (a syntax error) has no key path: the
    // file's own path says where it is.
    for (const Diagnostic& d : *findings) {
      notes.push_back((d.path && !d.path->empty() ? *d.path : path) + ": " + d.message);
    }
    return RenderedFile{std::move(path), std::move(text)};
  }
  return RenderedFile{std::move(path), std::move(std::get<SpecFile>(checked).text)};
}

Result<ImportedLayer> build_imported_layer(LayerParts parts, const ImportOptions& options) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : parts.instances.items()) keys.push_back(key);

  Json spec = parts.spec.is_object() ? std::move(parts.spec) : Json::object();
  spec["precedence"] = options.precedence;
  spec["agentKind"] = parts.agent_kind;
  spec["selector"] = options.selector ? *options.selector : Json::object();
  spec["instances"] = std::move(parts.instances);

  Json document = Json::object();
  document["apiVersion"] = "v1";
  document["kind"] = "Layer";
  document["metadata"] = Json{{"name", parts.name},
                              {"owner", options.owner},
                              {"description", "Imported from " + parts.source}};
  document["spec"] = std::move(spec);

  WICK_ASSIGN(RenderedFile file, render_imported_file(std::move(parts.path), std::move(document), parts.warnings));
  ImportedLayer layer;
  layer.source = std::move(parts.source);
  layer.path = std::move(file.path);
  layer.content = std::move(file.content);
  layer.instances = std::move(keys);
  layer.warnings = std::move(parts.warnings);
  return layer;
}

Result<ImportedLayer> build_imported_layer_or_not_toml(LayerParts parts, const ImportOptions& options) {
  auto layer = build_imported_layer(std::move(parts), options);
  if (!layer) return Error(NotToml(layer.error().root_message()));
  return layer;
}

}  // namespace wick
