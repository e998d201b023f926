#include "importers/imported_layer.h"

#include <algorithm>
#include <variant>

#include "checks/spec_file.h"
#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "importers/toml_form.h"

namespace wick {

namespace {

// A key in a note's key path: as it stands when it is a bare TOML key, else
// quoted.
std::string path_key(const std::string& key) {
  bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return is_ascii_alnum(c) || c == '-' || c == '_';
  });
  return bare ? key : quoted(key);
}

// A null item of a list cannot be written and is left out; an agent that
// reads the list sees it shorter, so `notes` (when given) says where.
Json strip(const Json& value, const std::string& path, std::string_view file, std::vector<std::string>* notes) {
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, member] : value.items()) {
      if (!member.is_null()) out[key] = strip(member, path.empty() ? path_key(key) : path + "." + path_key(key), file, notes);
    }
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (std::size_t i = 0; i < value.size(); ++i) {
      const Json& item = value[i];
      const std::string item_path = path + "[" + std::to_string(i) + "]";
      if (item.is_null()) {
        if (notes != nullptr) notes->push_back(std::string(file) + ": " + item_path + " is null; left out");
      } else if (item.is_object() && item.size() == 1 && item.begin().value().is_null()) {
        out.push_back(Json{{item.begin().key(), Json::object()}});
      } else {
        out.push_back(strip(item, item_path, file, notes));
      }
    }
    return out;
  }
  return value;
}

}  // namespace

Result<RenderedFile> render_imported_file(std::string path, Json document,
                                          std::vector<std::string>& notes) {
  WICK_ASSIGN(std::string text, json_to_toml_text(strip(document, "", path, &notes)));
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
