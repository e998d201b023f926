#include "importers/imported_layer.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "checks/spec_file.h"
#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "importers/toml_form.h"
#include "importers/unwritable_values.h"
#include "spec/toml_reader.h"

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
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, member] : value.items()) {
      if (member.is_null()) {
        note(member_key_path(path, key), "left out");
      } else {
        out[key] = strip(member, member_key_path(path, key), source, notes);
      }
    }
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (std::size_t i = 0; i < value.size(); ++i) {
      const Json& item = value[i];
      const std::string item_path = element_key_path(path, i);
      if (item.is_null()) {
        note(item_path, "left out");
      } else if (item.is_object() && item.size() == 1 && item.begin().value().is_null()) {
        note(member_key_path(item_path, item.begin().key()), "written as an empty table");
        out.push_back(Json{{item.begin().key(), Json::object()}});
      } else {
        out.push_back(strip(item, item_path, source, notes));
      }
    }
    return out;
  }
  return value;
}

// What the working copy's reader of spec files would refuse in a document,
// found before it is written: every value it refuses, at its key path, and
// the size and key count against the limits.
struct LayerFaults {
  std::vector<std::string> listed;
  std::size_t unlisted = 0;
  std::size_t keys = 0;
  bool over_limit = false;  // beyond the size or key limit, which smaller inputs keep to
  bool beyond_limits_only = true;

  void add(const std::string& path, const std::string& what, bool limit = true) {
    beyond_limits_only = beyond_limits_only && limit;
    if (listed.size() == kListedValues) {
      ++unlisted;
      return;
    }
    listed.push_back(path.empty() ? what : path + ": " + what);
  }

  // Members and elements one deeper than their container, the root table
  // at depth 0; the messages are the reader's own.
  void visit(const Json& value, const std::string& path, int depth) {
    if (depth > kSpecDepthLimit) {
      add(path, "nesting deeper than " + std::to_string(kSpecDepthLimit));
      return;
    }
    if (is_toml_datetime(value)) {
      add(path, "datetime " + toml_datetime_text(value) + " is not supported; quote it as a string", false);
    } else if (is_out_of_range_integer(value)) {
      add(path, "integer " + value.begin().value().get<std::string>() + " is past the 64-bit range", false);
    } else if (value.is_object()) {
      for (const auto& [key, member] : value.items()) {
        ++keys;
        visit(member, member_key_path(path, key), depth + 1);
      }
    } else if (value.is_array()) {
      for (std::size_t i = 0; i < value.size(); ++i) visit(value[i], element_key_path(path, i), depth + 1);
    } else if (value.is_number_float() && !std::isfinite(value.get<double>())) {
      add(path, "nan and inf are not allowed", false);
    } else if (value.is_string()) {
      const std::size_t size = value.get_ref<const std::string&>().size();
      if (size > kSpecStringLimit) {
        add(path, "string of " + std::to_string(size) + " bytes, the limit is " + std::to_string(kSpecStringLimit));
      }
    }
  }

  void check_keys() {
    if (keys <= kSpecKeyLimit) return;
    add("", "more than " + std::to_string(kSpecKeyLimit) + " keys");
    over_limit = true;
  }

  void check_size(std::size_t bytes, bool at_least) {
    if (bytes <= kSpecTextLimit) return;
    add("", "file is " + std::string(at_least ? "at least " : "") + std::to_string(bytes) + " bytes, the limit is " +
                std::to_string(kSpecTextLimit));
    over_limit = true;
  }

  bool empty() const { return listed.empty(); }
};

// A lower bound of the length of the document's TOML text: each key stands
// there once or more with a '=', '.' or bracket beside it (but the keys of
// null members, which are left out, and the member a date or time travels
// under), each string between its quotes, every other value in a character
// at least, and a ',' between the items of a list. So a document of many
// small values is refused as soon as one too large of few long ones.
std::size_t least_text_bytes(const Json& value) {
  if (is_toml_datetime(value)) return toml_datetime_text(value).size();  // written without quotes
  if (value.is_string()) return value.get_ref<const std::string&>().size() + 2;
  if (value.is_null()) return 0;
  std::size_t bytes = 0;
  if (value.is_array()) {
    std::size_t items = 0;
    for (const Json& item : value) {
      if (item.is_null()) continue;
      bytes += least_text_bytes(item);
      ++items;
    }
    return bytes + (items > 0 ? items - 1 : 0);
  }
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (!member.is_null()) bytes += key.size() + 1 + least_text_bytes(member);
    }
    return bytes;
  }
  return 1;
}

Error layer_refused(const std::string& path, const LayerFaults& faults, std::string_view advice) {
  std::string text =
      path +
      (faults.beyond_limits_only ? " would be beyond a spec file limit: " : " would not pass the spec file check: ") +
      joined(faults.listed, "; ");
  if (faults.unlisted > 0) text += "; and " + std::to_string(faults.unlisted) + " more";
  if (faults.over_limit && !advice.empty()) text += "; " + std::string(advice);
  return Error(LayerRefused(std::move(text)));
}

}  // namespace

Error refused_import(std::string_view source, const LayerRefused& refused) {
  return Error(LayerRefused("refusing to import " + std::string(source) + ": " + refused.message()));
}

Result<RenderedFile> render_imported_file(std::string path, Json document, std::vector<std::string>& notes,
                                          std::string_view source, std::string_view over_limit_advice) {
  // What the reader of spec files refuses is refused here, before the text
  // is made: a document whose least text passes the size limit is not even
  // copied.
  LayerFaults faults;
  faults.check_size(least_text_bytes(document), true);
  if (faults.over_limit) return layer_refused(path, faults, over_limit_advice);
  Json stripped = strip(document, "", source.empty() ? path : source, &notes);
  faults.visit(stripped, "", 0);
  faults.check_keys();
  if (faults.over_limit) return layer_refused(path, faults, over_limit_advice);
  // A value TOML cannot hold at all fails the conversion, with its own
  // words; the values only spec files refuse are refused after it.
  WICK_ASSIGN(std::string text, json_to_toml_text(stripped));
  if (!faults.empty()) return layer_refused(path, faults, over_limit_advice);
  // A text this writer made that is not UTF-8, or not TOML, is its own
  // fault: no layer is better than one no reader loads.
  if (!is_valid_utf8(text)) return Error(path + ": the written text is not UTF-8");
  faults.check_size(text.size(), false);
  if (!faults.empty()) return layer_refused(path, faults, over_limit_advice);
  if (auto back = read_toml_input(path, text); !back) return Error(back.error().to_string());
  Checked<SpecFile> checked = load_spec_file(path, text);
  if (auto* findings = std::get_if<std::vector<Diagnostic>>(&checked)) {
    // The reader itself is the last word: what it refuses is never written.
    for (const Diagnostic& d : *findings) {
      if (d.code == "spec.syntax") faults.add("", d.message, false);
    }
    if (!faults.empty()) return layer_refused(path, faults, over_limit_advice);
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

  WICK_ASSIGN(RenderedFile file, render_imported_file(std::move(parts.path), std::move(document), parts.warnings,
                                                      parts.source, parts.over_limit_advice));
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
  if (!layer) {
    if (const auto* refused = layer.error().cause<LayerRefused>()) return refused_import(source, *refused);
    return Error(NotToml(source + ": " + layer.error().root_message()));
  }
  return layer;
}

}  // namespace wick
