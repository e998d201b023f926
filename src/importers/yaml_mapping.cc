// The YAML reader's mappings: their members, !!omap and merge keys, as each
// loader reads them.
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "core/unicode.h"
#include "importers/yaml_converter.h"

namespace wick {

namespace {

using Kinds = std::map<std::string, std::string>;

std::string kind_of(const Kinds& kinds, const std::string& name) {
  const auto kind = kinds.find(name);
  return kind == kinds.end() ? "s" + name : kind->second;
}

void keep_kind(Kinds& kinds, const std::string& name, const std::string& kind) {
  if (kind == "s" + name) {
    kinds.erase(name);
  } else {
    kinds[name] = kind;
  }
}

}  // namespace

void YamlConverter::keep_kinds(std::uint32_t index, Kinds kinds) {
  if (kinds.empty()) return;
  kinds_of_[index] = std::move(kinds);
}

const YamlConverter::Kinds& YamlConverter::kinds_at(std::uint32_t index) const {
  static const Kinds kNone;
  const auto kinds = kinds_of_.find(index);
  return kinds == kinds_of_.end() ? kNone : kinds->second;
}

// A plain "<<", one tagged "!" and one tagged !!merge are merge keys for
// every YAML 1.1 loader; Puppet's takes a quoted one for a merge key too,
// though not one tagged !!str. go-yaml merges no alias of one: the alias
// is the key "<<".
bool YamlConverter::is_merge_key(YamlRef ref) const {
  const YamlNode& key = node_at(ref.node);
  if (key.kind != YamlNode::Kind::scalar || key.text != "<<") return false;
  if (ref.alias != kNotAnAlias && loader_.merges && !loader_.merges_aliased_key) return false;
  switch (key.tag) {
    case YamlTag::none:
      return key.plain || loader_.merges_quoted_key;
    case YamlTag::non_specific:
    case YamlTag::merge:
      return true;
    default:
      break;
  }
  return false;
}

// Both YAML 1.1 loaders merge in document order: a merged value replaces
// the mapping's own one written before "<<", or one an earlier "<<" merged,
// and one written after it replaces the merged one.
Result<Json> YamlConverter::mapping(std::uint32_t index) {
  const YamlNode& node = node_at(index);
  if (loader_.psych_tags && node.tag == YamlTag::omap) {
    return Error(yaml_error_at(node.mark, "Puppet's loader refuses a mapping tagged !!omap; write it untagged"));
  }
  path_.push_back(index);
  Json object = Json::object();
  Members own;
  for (std::size_t i = 0; i + 1 < node.items.size(); i += 2) {
    const YamlRef key_ref = node.items[i];
    const YamlRef value_ref = node.items[i + 1];
    const YamlNode& key = node_at(key_ref.node);
    if (is_merge_key(key_ref)) {
      if (!loader_.merges) {
        return Error(yaml_error_at(key.mark, "a merge key (<<) is not read here; write the keys out"));
      }
      const std::size_t before_merge = pending_.size();
      WICK_ASSIGN(std::optional<Merged> merge, merge_value(key, value_ref));
      if (merge) {
        for (auto& [name, value] : merge->members.items()) {
          const std::string kind = kind_of(merge->kinds, name);
          if (object.contains(name)) {
            WICK_TRY(check_same_kind(own, name, kind, key.mark));
            drop_replaced_refusals(name, before_merge);
          }
          keep_kind(own.kinds, name, kind);
          object[name] = std::move(value);
        }
        continue;
      }
    }
    WICK_TRY(add_member(object, own, key_ref, value_ref));
  }
  path_.pop_back();
  keep_kinds(index, std::move(own.kinds));
  return object;
}

// Two keys Puppet's loader tells apart (the number 8 and the text "8"),
// one merged, that the layer would name alike: the loader keeps both.
Status YamlConverter::check_same_kind(const Members& own, const std::string& name, const std::string& kind,
                                      const YamlMark& mark) const {
  if (!loader_.keys_by_kind || kind_of(own.kinds, name) == kind) return {};
  return Error(yaml_error_at(mark, "duplicate key " + wick::quoted(name) + ": " + std::string(loader_.name) +
                                       " reads it as a key of another kind than one before it, which a layer "
                                       "names the same"));
}

// Reads one key and its value into `object`. A key met twice is refused,
// as is one that the loader makes the same key as an earlier one (0x1 and
// 1, yes and true): the loader keeps the later value, a layer would keep
// both.
Status YamlConverter::add_member(Json& object, Members& own, YamlRef key_ref, YamlRef value_ref) {
  const YamlNode& key = node_at(key_ref.node);
  WICK_ASSIGN(std::string name, key_text(key_ref));
  // Where the loader types keys by kind, a text written twice is one key
  // only when both are typed or neither: the number 010 and the text '010'
  // are two.
  const std::optional<std::string> loaded = loaded_key(key);
  const std::string written = loaded && !is_typed(key) ? "'" + key.text : key.text;
  if (!own.names.insert(written).second) {
    return Error(yaml_error_at(key.mark, "duplicate key " + wick::quoted(key.text)));
  }
  if (loaded && !own.loaded.insert(*loaded).second) {
    return Error(yaml_error_at(key.mark, "duplicate key " + wick::quoted(name) + ": " + std::string(loader_.name) +
                                             " reads it as the same key as one before it"));
  }
  // Two keys the loader tells apart (the number 8 and the text "8") that
  // the layer would name alike.
  if (!own.made.insert(name).second) {
    return Error(yaml_error_at(key.mark, "duplicate key " + wick::quoted(name) + ": " + std::string(loader_.name) +
                                             " reads it as a key of another kind than one before it, which a "
                                             "layer names the same"));
  }
  if (loaded) {
    if (object.contains(name)) WICK_TRY(check_same_kind(own, name, *loaded, key.mark));
    keep_kind(own.kinds, name, *loaded);
  }
  if (path_.size() == 1) top_key_ = name;
  const std::string outer = std::exchange(key_, name);
  if (object.contains(name)) drop_replaced_refusals(name, pending_.size());
  where_.push_back(name);
  WICK_ASSIGN(Json value, convert(value_ref));
  where_.pop_back();
  key_ = outer;
  object[name] = std::move(value);
  return {};
}

// A sequence tagged !!omap is a hash to Puppet's loader, made of its
// entries in order, each a mapping of one key.
Result<Json> YamlConverter::omap(std::uint32_t index) {
  const YamlNode& node = node_at(index);
  path_.push_back(index);
  Json object = Json::object();
  Members own;
  for (const YamlRef& item : node.items) {
    const YamlNode& entry = node_at(item.node);
    if (entry.kind != YamlNode::Kind::mapping || entry.items.size() != 2) {
      return Error(yaml_error_at(entry.mark, "an entry of an !!omap is a mapping of one key"));
    }
    WICK_TRY(add_member(object, own, entry.items[0], entry.items[1]));
  }
  path_.pop_back();
  keep_kinds(index, std::move(own.kinds));
  return object;
}

// Psych makes a string of a mapping tagged as one (!str, !!str,
// !ruby/string): the value of its member "str", on which it sets the others
// as instance variables, which Puppet's lookup never sees, and nothing of an
// empty one. It fails to load the file where "str" is missing, or where
// others stand beside a value Ruby keeps frozen (a number, a boolean, null).
Result<Json> YamlConverter::string_mapping(std::uint32_t index) {
  const YamlNode& node = node_at(index);
  if (node.items.empty()) return Json(nullptr);
  const std::string asks = (key_.empty() ? "" : key_ + ": ") +
                           "a string's tag (!!str, !str, !ruby/string) on a mapping asks Puppet's loader ";
  path_.push_back(index);
  std::optional<Json> str;
  bool others = false;
  for (std::size_t i = 0; i + 1 < node.items.size(); i += 2) {
    const YamlNode& key = node_at(node.items[i].node);
    const bool is_str = key.kind == YamlNode::Kind::scalar && !puppet_symbol_key(key) &&
                        (is_typed(key) ? typed_value(key).value == Json("str") : key.text == "str");
    // The value takes the mapping's place: read where the mapping stands.
    if (is_str) {
      WICK_ASSIGN(str, convert(node.items[i + 1]));
      continue;
    }
    others = true;
    WICK_ASSIGN(std::string name, key_text(node.items[i]));
    const std::string outer = std::exchange(key_, name);
    where_.push_back(name);
    WICK_ASSIGN(Json ignored, convert(node.items[i + 1]));
    where_.pop_back();
    key_ = outer;
  }
  path_.pop_back();
  if (!str) {
    return Error(yaml_error_at(node.mark, asks + "for its member \"str\", which it lacks; write the mapping without "
                                                 "the tag"));
  }
  if (others && !str->is_string() && !str->is_array() && !str->is_object()) {
    return Error(yaml_error_at(node.mark, asks + "to set its other members on its member \"str\", which it cannot on " +
                                              str->dump() + "; write the value without the tag"));
  }
  return std::move(*str);
}

// The mapping a merge key brings in: one mapping, or several of which an
// earlier one wins over a later one. Nothing when Puppet's loader keeps
// "<<" as a key of its own: it merges no alias of a list, no list holding
// anything but mappings, and no scalar; the Beats' loader refuses those.
Result<std::optional<YamlConverter::Merged>> YamlConverter::merge_value(const YamlNode& key, YamlRef value_ref) {
  const char* refusal = "the merge key << takes a mapping or a list of mappings";
  const YamlNode& value = node_at(value_ref.node);
  const bool alias_of_list = value.kind == YamlNode::Kind::sequence && value_ref.alias != kNotAnAlias;
  std::optional<YamlMark> unmerged;
  // Puppet's loader merges an alias of an !!omap as the hash it is, and
  // keeps one written in place as a key of its own.
  const bool omap = loader_.psych_tags && value.tag == YamlTag::omap;
  if (value.kind == YamlNode::Kind::mapping || (omap && alias_of_list)) {
    WICK_ASSIGN(Json members, convert(value_ref));
    return std::optional<Merged>(Merged{std::move(members), kinds_at(value_ref.node)});
  }
  if (value.kind != YamlNode::Kind::sequence || alias_of_list || omap) {
    unmerged = value.mark;
  } else {
    for (const YamlRef& item : value.items) {
      if (node_at(item.node).kind != YamlNode::Kind::mapping) {
        unmerged = node_at(item.node).mark;
        break;
      }
    }
  }
  if (unmerged && loader_.refuses_unmerged) {
    return Error(yaml_error_at(*unmerged, std::string(refusal) + (alias_of_list ? ", not an alias of a list" : "")));
  }
  if (unmerged) {
    note(key.mark,
         "<< is not merged: Puppet's loader keeps it as a key named \"<<\" when it holds no mapping "
         "or list of mappings; check it");
    return std::optional<Merged>();
  }
  Merged merged{Json::object(), {}};
  for (const YamlRef& item : value.items) {
    WICK_ASSIGN(Json mapping, convert(item));
    const Kinds& kinds = kinds_at(item.node);
    for (auto& [name, member] : mapping.items()) {
      if (merged.members.contains(name)) continue;
      merged.members[name] = std::move(member);
      keep_kind(merged.kinds, name, kind_of(kinds, name));
    }
  }
  return std::optional<Merged>(std::move(merged));
}

}  // namespace wick
