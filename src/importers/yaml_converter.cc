#include "importers/yaml_converter.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/json.h"
#include "importers/psych_tags.h"
#include "importers/yaml_graph.h"
#include "importers/yaml_scalar.h"

namespace wick {

namespace {

// The element of `value` that a step of a path names, where `value` is an
// array: a key's step met where a merge put a list in its mapping's place
// names none.
std::optional<std::size_t> array_index(const Json& value, std::string_view step) {
  if (!value.is_array()) return std::nullopt;
  std::size_t i = 0;
  const auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), i);
  if (ec != std::errc() || end != step.data() + step.size() || i >= value.size()) return std::nullopt;
  return i;
}

// Psych's safe loading makes a set of a mapping tagged as one, even an
// empty one, and refuses it.
const char* puppet_mapping_tag_refusal(YamlTag tag) {
  if (tag != YamlTag::set) return nullptr;
  return "a set's tag (!!set, !set) asks Puppet's loader for a set, which its safe loading refuses, empty or "
         "not; write the mapping without it";
}

}  // namespace

YamlConverter::YamlConverter(const YamlGraph& graph, YamlTypes types, std::vector<YamlNote>* notes, Mode mode)
    : graph_(graph), loader_(yaml_loader(types)), notes_(mode == Mode::build ? notes : nullptr), mode_(mode) {
  if (mode == Mode::checking) checked_.resize(graph.nodes.size());
}

Result<Json> YamlConverter::convert(YamlRef ref) {
  const bool alias = ref.alias != kNotAnAlias;
  if (alias && aliases_open_++ == 0) outer_alias_ = ref.alias;
  Result<Json> value = convert_once(ref.node);
  if (alias) --aliases_open_;
  return value;
}

void YamlConverter::keep_refusing_notes(const Json& read) {
  for (const PendingRefusal& refusal : pending_) {
    const Json* at = &read;
    for (const std::string& step : refusal.where) {
      if (at->is_object() && at->contains(step)) {
        at = &(*at)[step];
      } else if (const std::optional<std::size_t> i = array_index(*at, step)) {
        at = &(*at)[*i];
      } else {
        at = nullptr;
        break;
      }
    }
    const bool holds = at != nullptr && (refusal.key.empty() ? at->is_string() && *at == refusal.value
                                                             : at->is_object() && at->contains(refusal.key));
    if (!holds) continue;
    const std::string outer = std::exchange(top_key_, refusal.top_key);
    note(refusal.mark, refusal.text, true);
    top_key_ = outer;
  }
}

// Psych reads most of its Ruby tags by the node's kind alone, as if the
// node had none (!ruby/array [1, 2] is [1, 2]); what it makes an object
// of, or a hash of other members, is refused, the value named by `key`.
Status YamlConverter::check_ruby_tag(std::uint32_t index, const std::string& key) const {
  const YamlNode& node = node_at(index);
  switch (psych_tag_reading(node.kind, ruby_tag(index))) {
    case PsychTagReading::untagged:
      return {};
    case PsychTagReading::object:
      return Error(yaml_error_at(node.mark, (key.empty() ? "" : key + ": ") + "the tag " + ruby_tag(index) + " asks " +
                                                std::string(kRubyObjectRefused) + "; write the value without it"));
    case PsychTagReading::elements:
      break;
  }
  return Error(yaml_error_at(node.mark, (key.empty() ? "" : key + ": ") + "the tag " + ruby_tag(index) +
                                            " asks Puppet's loader for the hash its member \"elements\" holds, "
                                            "not the mapping as written; write the value without it"));
}

std::string YamlConverter::ruby_tag(std::uint32_t index) const {
  const auto tag = graph_.ruby_tags.find(index);
  return tag == graph_.ruby_tags.end() ? "!ruby/" : tag->second;
}

Result<Json> YamlConverter::convert_once(std::uint32_t index) {
  if (mode_ == Mode::build || node_at(index).kind == YamlNode::Kind::scalar) return convert_node(index);
  const std::size_t entry_depth = path_.size();
  std::optional<Checked>& seen = checked_[index][aliases_open_ > 0 ? 1 : 0];
  if (seen && nodes_ + seen->nodes <= kMaxYamlNodes && entry_depth + seen->depth < kMaxYamlDepth &&
      repeated_bytes_ + seen->repeated_bytes <= kMaxYamlAliasBytes) {
    nodes_ += seen->nodes;
    repeated_bytes_ += seen->repeated_bytes;
    deepest_ = std::max(deepest_, entry_depth + seen->depth);
    return Json(nullptr);
  }
  const std::size_t nodes_before = nodes_;
  const std::size_t repeated_before = repeated_bytes_;
  const std::size_t deepest_outside = std::exchange(deepest_, entry_depth);
  Result<Json> value = convert_node(index);
  if (value) seen = Checked{nodes_ - nodes_before, deepest_ - entry_depth, repeated_bytes_ - repeated_before};
  deepest_ = std::max(deepest_, deepest_outside);
  return value;
}

Result<Json> YamlConverter::convert_node(std::uint32_t index) {
  const YamlNode& node = node_at(index);
  deepest_ = std::max(deepest_, path_.size());
  if (++nodes_ > kMaxYamlNodes) {
    return Error(
        yaml_error_at(node.mark, "more than " + std::to_string(kMaxYamlNodes) + " nodes once aliases are expanded"));
  }
  if (path_.size() >= kMaxYamlDepth) {
    return yaml_too_deep(node.mark, kMaxYamlDepth);
  }
  if (std::find(path_.begin(), path_.end(), index) != path_.end()) {
    return Error(yaml_error_at(node.mark, "an alias refers to a node that contains it"));
  }
  if (loader_.psych_tags && node.tag == YamlTag::ruby_object) WICK_TRY(check_ruby_tag(index, key_));
  if (loader_.psych_tags && node.kind == YamlNode::Kind::mapping) {
    if (const char* refusal = puppet_mapping_tag_refusal(node.tag)) {
      return Error(yaml_error_at(node.mark, (key_.empty() ? "" : key_ + ": ") + refusal));
    }
  }
  switch (node.kind) {
    case YamlNode::Kind::scalar:
      return scalar(node);
    case YamlNode::Kind::sequence:
      return sequence(index);
    case YamlNode::Kind::mapping:
      if (loader_.psych_tags && node.tag == YamlTag::str) return string_mapping(index);
      return mapping(index);
  }
  return Json(nullptr);
}

Result<Json> YamlConverter::sequence(std::uint32_t index) {
  const YamlNode& node = node_at(index);
  if (loader_.psych_tags && node.tag == YamlTag::omap) return omap(index);
  path_.push_back(index);
  Json array = Json::array();
  for (const YamlRef& item : node.items) {
    where_.push_back(std::to_string(array.size()));
    WICK_ASSIGN(Json value, convert(item));
    where_.pop_back();
    array.push_back(std::move(value));
  }
  path_.pop_back();
  return array;
}

// Whether a scalar's text is typed as the loader types scalars: quoted and
// block scalars, and those tagged !!str, are text; so is one tagged "!"
// for the loaders that keep the tag, while Puppet's loader types it as if
// it were untagged, and one tagged !!merge where the loader resolves no
// scalar under that tag (go-yaml). Other tags are read as each loader reads
// them.
bool YamlConverter::is_typed(const YamlNode& scalar) const {
  switch (scalar.tag) {
    case YamlTag::none:
      return scalar.plain;
    case YamlTag::non_specific:
      return loader_.types_non_specific;
    case YamlTag::merge:
      return loader_.types_merge_tagged;
    case YamlTag::str:
      return false;
    default:
      break;
  }
  return true;
}

// The value of a scalar the loader types: as a plain scalar when it has no
// tag, "!" or !!merge, else as its tag asks.
PlainScalar YamlConverter::typed_value(const YamlNode& scalar) const {
  switch (scalar.tag) {
    case YamlTag::none:
    case YamlTag::non_specific:
    case YamlTag::merge:
      return plain_scalar(loader_.types, scalar.text);
    default:
      break;
  }
  return tagged_scalar(loader_.types, scalar.tag, scalar.text);
}

Result<Json> YamlConverter::scalar(const YamlNode& node) {
  WICK_TRY(count_bytes(node.text.size(), kNotAnAlias));
  if (!is_typed(node)) return Json(node.text);
  PlainScalar typed = typed_value(node);
  if (typed.kind == PlainScalar::Kind::unusable) node_text_ = typed.value.get<std::string>();
  switch (typed.kind) {
    case PlainScalar::Kind::refused:
      // Read by the agent, refused by the import with every other value
      // a spec file cannot hold, where it carries it.
      if (typed.unwritable) break;
      return Error(yaml_error_at(node.mark, key_.empty() ? typed.refusal : key_ + ": " + typed.refusal));
    case PlainScalar::Kind::unsure:
      note(node.mark, (key_.empty() ? node.text : key_ + ": " + node.text) + " is kept as text: " +
                          (typed.note.empty() ? "YAML 1.1 loaders read this form differently" : typed.note) +
                          "; check it");
      break;
    case PlainScalar::Kind::inexact:
      note(node.mark, (key_.empty() ? node.text : key_ + ": " + node.text) + " " + typed.note + "; check it");
      break;
    case PlainScalar::Kind::unusable:
      refusing_note(node.mark, (key_.empty() ? node.text : key_ + ": " + node.text) + " " + typed.note, {});
      break;
    case PlainScalar::Kind::value:
      break;
  }
  return std::move(typed.value);
}

// Text that an alias repeats counts against the bound, named by the
// outermost alias being read, or by `alias` (a key's) when none is.
Status YamlConverter::count_bytes(std::size_t size, std::uint32_t alias) {
  if (aliases_open_ == 0 && alias == kNotAnAlias) return {};
  repeated_bytes_ += size;
  if (repeated_bytes_ <= kMaxYamlAliasBytes) return {};
  const YamlAlias& named = graph_.aliases[aliases_open_ > 0 ? outer_alias_ : alias];
  return Error(yaml_error_at(named.mark, "at the alias *" + named.name + ", aliases repeat more than " +
                                             std::to_string(kMaxYamlAliasBytes) +
                                             " bytes of text, more than a layer may hold"));
}

// Once under each top-level key: a value an alias or a merge brings under
// another key is noted there too, for a reader that imports only some keys.
void YamlConverter::note(const YamlMark& mark, const std::string& text, bool refuses) {
  if (notes_ == nullptr) return;
  YamlNote added{top_key_, yaml_error_at(mark, text), refuses};
  for (const YamlNote& seen : *notes_) {
    if (seen.text == added.text && seen.key == added.key) return;
  }
  notes_->push_back(std::move(added));
}

// Notes the refusal of a value the agent loads and then refuses to use:
// the scalar being read, or, with `key`, a key of the mapping being read.
// A merge may bring it where a key of the mapping's own replaces it; the
// agent then never sees it, so it stands only where the value read holds
// it (keep_refusing_notes).
void YamlConverter::refusing_note(const YamlMark& mark, const std::string& text, const std::string& key) {
  if (notes_ == nullptr) return;
  pending_.push_back(PendingRefusal{top_key_, mark, text, where_, key, key.empty() ? node_text_ : std::string()});
}

// The refusals pending at the value of `name` in the mapping being read,
// or below it, among the first `recorded`: that value is replaced by
// another, merged or the mapping's own, and no lookup sees it.
void YamlConverter::drop_replaced_refusals(const std::string& name, std::size_t recorded) {
  std::vector<std::string> at = where_;
  at.push_back(name);
  const auto replaced = [&at](const PendingRefusal& refusal) {
    return refusal.where.size() >= at.size() && std::equal(at.begin(), at.end(), refusal.where.begin());
  };
  const auto end = pending_.begin() + static_cast<std::ptrdiff_t>(recorded);
  pending_.erase(std::remove_if(pending_.begin(), end, replaced), end);
}

}  // namespace wick
