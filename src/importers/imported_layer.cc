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

// A null cannot be written: a null member or list item is left out, and a
// list item that is an object of one null member keeps that member as an
// empty table. An agent that reads the value sees it changed, so `notes`
// (when given) says where, naming the input `source`.
Json strip(const Json& value, const std::string& path, std::string_view source, std::vector<std::string>* notes) {
  const auto note = [&](const std::string& where, std::string_view what) {
    if (notes != nullptr) notes->push_back(std::string(source) + ": " + where + " is null; " + std::string(what));
  };
  const auto member_path = [&](const std::string& key) {
    return path.empty() ? toml_path_key(key) : path + "." + toml_path_key(key);
  };
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, member] : value.items()) {
      if (member.is_null()) {
        note(member_path(key), "left out");
      } else {
        out[key] = strip(member, member_path(key), source, notes);
      }
    }
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (std::size_t i = 0; i < value.size(); ++i) {
      const Json& item = value[i];
      const std::string item_path = path + "[" + std::to_string(i) + "]";
      if (item.is_null()) {
        note(item_path, "left out");
      } else if (item.is_object() && item.size() == 1 && item.begin().value().is_null()) {
        note(item_path + "." + toml_path_key(item.begin().key()), "written as an empty table");
        out.push_back(Json{{item.begin().key(), Json::object()}});
      } else {
        out.push_back(strip(item, item_path, source, notes));
      }
    }
    return out;
  }
  return value;
}

}  // namespace

Json strip_nulls(const Json& value) { return strip(value, "", "", nullptr); }

Result<RenderedFile> render_imported_file(std::string path, Json document, std::vector<std::string>& notes,
                                          std::string_view source) {
  WICK_ASSIGN(std::string text, json_to_toml_text(strip(document, "", source.empty() ? path : source, &notes)));
  // A text this writer made that is not UTF-8, or not TOML, is its own
  // fault: no layer is better than one no reader loads.
  if (!is_valid_utf8(text)) return Error(path + ": the written text is not UTF-8");
  if (auto back = read_toml_input(path, text); !back) return Error(back.error().to_string());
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
  document["metadata"] =
      Json{{"name", parts.name}, {"owner", options.owner}, {"description", "Imported from " + parts.source}};
  document["spec"] = std::move(spec);

  WICK_ASSIGN(RenderedFile file,
              render_imported_file(std::move(parts.path), std::move(document), parts.warnings, parts.source));
  ImportedLayer layer;
  layer.source = std::move(parts.source);
  layer.path = std::move(file.path);
  layer.content = std::move(file.content);
  layer.instances = std::move(keys);
  layer.warnings = std::move(parts.warnings);
  return layer;
}

Result<ImportedLayer> build_imported_layer_or_not_toml(LayerParts parts, const ImportOptions& options) {
  std::string source = parts.source;
  auto layer = build_imported_layer(std::move(parts), options);
  if (!layer) return Error(NotToml(source + ": " + layer.error().root_message()));
  return layer;
}

}  // namespace wick
