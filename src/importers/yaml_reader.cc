#include "importers/yaml_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "importers/psych_tags.h"
#include "importers/ruby_number_text.h"
#include "importers/yaml_graph.h"
#include "importers/yaml_scalar.h"

namespace wick {

namespace {

const char* loader_name(YamlTypes types) {
  switch (types) {
    case YamlTypes::beats:
      return "the Beats' YAML loader";
    case YamlTypes::puppet:
      return "Puppet's YAML loader";
    case YamlTypes::core:
      break;
  }
  return "Vector's YAML loader";
}

class Converter {
 public:
  // `checking` finds the error a full read gives, if any, without reading a
  // collection again where that cannot end in one: a collection it read
  // without error before, in the same place inside or outside an alias,
  // passes, its nodes and repeated bytes counted, wherever the bounds still
  // hold for all of it. Nothing else can make two reads of one collection end
  // differently (their notes aside, and it makes none), so the error it finds
  // is the full read's. Its values are placeholders, for the error only.
  enum class Mode { build, checking };

  Converter(const YamlGraph& graph, YamlTypes types, std::vector<YamlNote>* notes, Mode mode = Mode::build)
      : graph_(graph), types_(types), notes_(mode == Mode::build ? notes : nullptr), mode_(mode) {
    if (mode == Mode::checking) checked_.resize(graph.nodes.size());
  }

  Result<Json> convert(YamlRef ref) {
    const bool alias = ref.alias != kNotAnAlias;
    if (alias && aliases_open_++ == 0) outer_alias_ = ref.alias;
    Result<Json> value = convert_once(ref.node);
    if (alias) --aliases_open_;
    return value;
  }

  // The element of `value` that a step of a path names, where `value` is an
  // array: a key's step met where a merge put a list in its mapping's place
  // names none.
  static std::optional<std::size_t> array_index(const Json& value, std::string_view step) {
    if (!value.is_array()) return std::nullopt;
    std::size_t i = 0;
    const auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), i);
    if (ec != std::errc() || end != step.data() + step.size() || i >= value.size()) return std::nullopt;
    return i;
  }

  // The refusing notes whose value `read` (the document read) still holds.
  void keep_refusing_notes(const Json& read) {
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

 private:
  // A collection read without error: the nodes it visited, how far below it
  // the deepest of them stood, and the bytes it counted as repeated.
  struct Checked {
    std::size_t nodes;
    std::size_t depth;
    std::size_t repeated_bytes;
  };

  const YamlNode& node_at(std::uint32_t index) const { return graph_.nodes[index]; }

  // Psych's safe loading, which Puppet's loader uses, makes no object of a
  // Ruby class but a symbol: the whole file fails to load.
  static constexpr std::string_view kRubyObjectRefused =
      "Puppet's loader for a Ruby object, which its safe loading refuses";

  // Psych reads most of its Ruby tags by the node's kind alone, as if the
  // node had none (!ruby/array [1, 2] is [1, 2]); what it makes an object
  // of, or a hash of other members, is refused, the value named by `key`.
  Status check_ruby_tag(std::uint32_t index, const std::string& key) const {
    const YamlNode& node = node_at(index);
    switch (psych_tag_reading(node.kind, ruby_tag(index))) {
      case PsychTagReading::untagged:
        return {};
      case PsychTagReading::object:
        return Error(yaml_error_at(node.mark, (key.empty() ? "" : key + ": ") + "the tag " + ruby_tag(index) +
                                                  " asks " + std::string(kRubyObjectRefused) +
                                                  "; write the value without it"));
      case PsychTagReading::elements:
        break;
    }
    return Error(yaml_error_at(node.mark, (key.empty() ? "" : key + ": ") + "the tag " + ruby_tag(index) +
                                              " asks Puppet's loader for the hash its member \"elements\" holds, "
                                              "not the mapping as written; write the value without it"));
  }

  std::string ruby_tag(std::uint32_t index) const {
    const auto tag = graph_.ruby_tags.find(index);
    return tag == graph_.ruby_tags.end() ? "!ruby/" : tag->second;
  }

  Result<Json> convert_once(std::uint32_t index) {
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

  Result<Json> convert_node(std::uint32_t index) {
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
    if (types_ == YamlTypes::puppet && node.tag == YamlTag::ruby_object) WICK_TRY(check_ruby_tag(index, key_));
    if (types_ == YamlTypes::puppet && node.kind == YamlNode::Kind::mapping) {
      if (const char* refusal = puppet_mapping_tag_refusal(node.tag)) {
        return Error(yaml_error_at(node.mark, (key_.empty() ? "" : key_ + ": ") + refusal));
      }
    }
    switch (node.kind) {
      case YamlNode::Kind::scalar:
        return scalar(node);
      case YamlNode::Kind::sequence: {
        if (types_ == YamlTypes::puppet && node.tag == YamlTag::omap) return omap(index);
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
      case YamlNode::Kind::mapping:
        return mapping(index);
    }
    return Json(nullptr);
  }

  // Psych's safe loading makes a set of a mapping tagged as one, even an
  // empty one, and refuses it; a string's tag on a mapping asks for a
  // string made of it, which it fails to make of a mapping of settings.
  static const char* puppet_mapping_tag_refusal(YamlTag tag) {
    switch (tag) {
      case YamlTag::set:
        return "a set's tag (!!set, !set) asks Puppet's loader for a set, which its safe loading refuses, empty or "
               "not; write the mapping without it";
      case YamlTag::str:
        return "a string's tag (!!str, !str, !ruby/string) asks Puppet's loader for a string, not a hash; write the "
               "mapping without it";
      default:
        break;
    }
    return nullptr;
  }

  // Whether a scalar's text is typed as the loader types scalars: quoted and
  // block scalars, and those tagged !!str, are text; so is one tagged "!"
  // for the loaders that keep the tag, while Puppet's loader types it as if
  // it were untagged. Other tags are read as each loader reads them.
  bool is_typed(const YamlNode& scalar) const {
    switch (scalar.tag) {
      case YamlTag::none:
        return scalar.plain;
      case YamlTag::non_specific:
        return types_ == YamlTypes::puppet;
      case YamlTag::str:
        return false;
      default:
        break;
    }
    return true;
  }

  // The value of a scalar the loader types: as a plain scalar when it has no
  // tag, "!" or !!merge, else as its tag asks.
  PlainScalar typed_value(const YamlNode& scalar) const {
    switch (scalar.tag) {
      case YamlTag::none:
      case YamlTag::non_specific:
      case YamlTag::merge:
        return plain_scalar(types_, scalar.text);
      default:
        break;
    }
    return tagged_scalar(types_, scalar.tag, scalar.text);
  }

  // A plain "<<", one tagged "!" and one tagged !!merge are merge keys for
  // every YAML 1.1 loader; Puppet's takes a quoted one for a merge key too,
  // though not one tagged !!str. go-yaml merges no alias of one: the alias
  // is the key "<<".
  bool is_merge_key(YamlRef ref) const {
    const YamlNode& key = node_at(ref.node);
    if (key.kind != YamlNode::Kind::scalar || key.text != "<<") return false;
    if (ref.alias != kNotAnAlias && types_ == YamlTypes::beats) return false;
    switch (key.tag) {
      case YamlTag::none:
        return key.plain || types_ == YamlTypes::puppet;
      case YamlTag::non_specific:
      case YamlTag::merge:
        return true;
      default:
        break;
    }
    return false;
  }

  // The key Puppet's loader makes of each key of a mapping, where it is not
  // the text the mapping names it by (the number 8, named "8"), by name:
  // kept for every mapping read, for the merges that bring its keys in.
  using Kinds = std::map<std::string, std::string>;

  static std::string kind_of(const Kinds& kinds, const std::string& name) {
    const auto kind = kinds.find(name);
    return kind == kinds.end() ? "s" + name : kind->second;
  }

  static void keep_kind(Kinds& kinds, const std::string& name, const std::string& kind) {
    if (kind == "s" + name) {
      kinds.erase(name);
    } else {
      kinds[name] = kind;
    }
  }

  void keep_kinds(std::uint32_t index, Kinds kinds) {
    if (kinds.empty()) return;
    kinds_of_[index] = std::move(kinds);
  }

  const Kinds& kinds_at(std::uint32_t index) const {
    static const Kinds kNone;
    const auto kinds = kinds_of_.find(index);
    return kinds == kinds_of_.end() ? kNone : kinds->second;
  }

  // The keys of one mapping read so far: as written, as the loader makes
  // them, and as the layer names them.
  struct Members {
    std::set<std::string> names;
    std::set<std::string> loaded;
    std::set<std::string> made;
    Kinds kinds;  // of every member, merged ones too
  };

  // Both YAML 1.1 loaders merge in document order: a merged value replaces
  // the mapping's own one written before "<<", and one written after it
  // replaces the merged one.
  Result<Json> mapping(std::uint32_t index) {
    const YamlNode& node = node_at(index);
    if (types_ == YamlTypes::puppet && node.tag == YamlTag::omap) {
      return Error(yaml_error_at(node.mark, "Puppet's loader refuses a mapping tagged !!omap; write it untagged"));
    }
    path_.push_back(index);
    Json object = Json::object();
    Members own;
    bool merged = false;
    for (std::size_t i = 0; i + 1 < node.items.size(); i += 2) {
      const YamlRef key_ref = node.items[i];
      const YamlRef value_ref = node.items[i + 1];
      const YamlNode& key = node_at(key_ref.node);
      if (is_merge_key(key_ref)) {
        if (types_ == YamlTypes::core) {
          return Error(yaml_error_at(key.mark, "a merge key (<<) is not read here; write the keys out"));
        }
        if (merged) return Error(yaml_error_at(key.mark, "duplicate key \"<<\""));
        merged = true;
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
  Status check_same_kind(const Members& own, const std::string& name, const std::string& kind,
                         const YamlMark& mark) const {
    if (types_ != YamlTypes::puppet || kind_of(own.kinds, name) == kind) return {};
    return Error(yaml_error_at(mark, "duplicate key " + wick::quoted(name) + ": " + loader_name(types_) +
                                         " reads it as a key of another kind than one before it, which a layer "
                                         "names the same"));
  }

  // Reads one key and its value into `object`. A key met twice is refused,
  // as is one that the loader makes the same key as an earlier one (0x1 and
  // 1, yes and true): the loader keeps the later value, a layer would keep
  // both.
  Status add_member(Json& object, Members& own, YamlRef key_ref, YamlRef value_ref) {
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
      return Error(yaml_error_at(key.mark, "duplicate key " + wick::quoted(name) + ": " + loader_name(types_) +
                                               " reads it as the same key as one before it"));
    }
    // Two keys the loader tells apart (the number 8 and the text "8") that
    // the layer would name alike.
    if (!own.made.insert(name).second) {
      return Error(yaml_error_at(key.mark, "duplicate key " + wick::quoted(name) + ": " + loader_name(types_) +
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

  // The key Puppet's loader makes of a key scalar that it types, told apart
  // by kind (the integer 1 and the float 1.0 are two keys in Ruby); nothing
  // for the other loaders, whose keys are their text.
  std::optional<std::string> loaded_key(const YamlNode& key) const {
    if (types_ != YamlTypes::puppet) return std::nullopt;
    if (!is_typed(key)) return "s" + key.text;
    if (std::optional<std::string> name = puppet_symbol_key(key)) return "s" + *name;
    const PlainScalar typed = typed_value(key);
    if (std::optional<std::string> infinite = non_finite_key(typed, key.text)) return "f" + *infinite;
    if (typed.kind != PlainScalar::Kind::value) return "s" + key.text;
    const Json& value = typed.value;
    if (value.is_string()) return "s" + value.get<std::string>();
    if (value.is_boolean()) return "b" + value.dump();
    // Ruby's hash takes -0.0 for 0.0.
    if (value.is_number_float()) return "f" + (value == 0.0 ? Json(0.0) : value).dump();
    return "i" + value.dump();
  }

  // The float Puppet's loader reads for a key the reader refuses as a value
  // that JSON cannot hold: .inf, .Inf and 1.0e+999 are one key to it.
  static std::optional<std::string> non_finite_key(const PlainScalar& typed, std::string_view text) {
    if (typed.kind != PlainScalar::Kind::refused || !typed.refusal.ends_with(" has no JSON form")) return std::nullopt;
    if (ascii_lower(text).find("nan") != std::string::npos) return "nan";
    return text.starts_with('-') ? "-inf" : "inf";
  }

  // A sequence tagged !!omap is a hash to Puppet's loader, made of its
  // entries in order, each a mapping of one key.
  Result<Json> omap(std::uint32_t index) {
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

  // A null key ("~", "null", or none at all) is text for Vector, which
  // keeps it as written; the YAML 1.1 loaders give a null key, which no
  // configuration key can be.
  static bool is_null(const PlainScalar& typed) {
    return typed.kind == PlainScalar::Kind::value && typed.value.is_null();
  }

  // What a key the Beats' loader types as other than text is to it: their
  // configuration library refuses a boolean or a number for a key. A form
  // the reader keeps as text or refuses as a value may be a float to that
  // loader (08, .inf, .nan).
  static const char* typed_key_type(const PlainScalar& typed, std::string_view text) {
    switch (typed.kind) {
      case PlainScalar::Kind::value:
        if (typed.value.is_boolean()) return "a boolean";
        if (typed.value.is_number()) return "a number";
        return nullptr;
      case PlainScalar::Kind::inexact:
        return "a number";
      case PlainScalar::Kind::unsure:
      case PlainScalar::Kind::refused:
        return is_go_yaml_float(text) ? "a number" : nullptr;
      case PlainScalar::Kind::unusable:
        break;
    }
    return nullptr;
  }

  Result<std::string> key_text(YamlRef ref) {
    const YamlNode& key = node_at(ref.node);
    if (key.kind != YamlNode::Kind::scalar) return Error(yaml_error_at(key.mark, "a mapping key is not a scalar"));
    WICK_TRY(count_bytes(key.text.size(), ref.alias));
    if (types_ == YamlTypes::puppet && key.tag == YamlTag::ruby_object &&
        psych_tag_reading(key.kind, ruby_tag(ref.node)) != PsychTagReading::untagged) {
      return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + " has the tag " + ruby_tag(ref.node) +
                                               ", which asks " + std::string(kRubyObjectRefused) +
                                               "; write the key without it"));
    }
    if (types_ != YamlTypes::core && is_typed(key) && is_null(typed_value(key))) {
      return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + " is null to " + loader_name(types_) +
                                               ", which takes no null key; write it in quotes"));
    }
    if (types_ == YamlTypes::beats && is_typed(key)) {
      const PlainScalar typed = typed_value(key);
      if (const char* type = typed_key_type(typed, key.text)) {
        return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + " is " + type + " to " +
                                                 loader_name(types_) +
                                                 ", which takes only text keys; write it in quotes"));
      }
      // go-yaml refuses a tagged key as it refuses a tagged value; a plain
      // one it refuses as a value (0x past 64 bits) is text to it.
      if (typed.kind == PlainScalar::Kind::refused && key.tag != YamlTag::none) {
        return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + ": " + typed.refusal));
      }
      if (typed.kind == PlainScalar::Kind::value && typed.value.is_string()) return typed.value.get<std::string>();
    }
    if (types_ == YamlTypes::puppet && is_typed(key)) {
      WICK_TRY(check_puppet_key(key));
      if (std::optional<std::string> name = puppet_symbol_key(key)) return std::move(*name);
      return puppet_key_name(key);
    }
    return key.text;
  }

  // The name of a key Puppet's loader types: below the top level, a number
  // is named as Ruby writes it (010 is 8, 1.50 is 1.5), as the module that
  // Puppet's lookup hands the hash to writes it; a text (!!binary decoded)
  // is itself. Top-level keys are looked up as written, and a number never
  // names a telegraf:: key.
  std::string puppet_key_name(const YamlNode& key) const {
    const PlainScalar typed = typed_value(key);
    if (typed.kind != PlainScalar::Kind::value) return key.text;
    if (typed.value.is_string()) return typed.value.get<std::string>();
    if (path_.size() > 1 && typed.value.is_number()) return ruby_number_text(typed.value);
    return key.text;
  }

  // Puppet's data files turn each key Psych reads as a Ruby symbol (:foo,
  // !ruby/symbol foo) into its name as text, at every depth, before a
  // lookup sees them: the key is that name ("foo").
  std::optional<std::string> puppet_symbol_key(const YamlNode& key) const {
    if (key.tag == YamlTag::ruby_symbol) return key.text;
    if (typed_value(key).kind != PlainScalar::Kind::unusable) return std::nullopt;
    return ruby_symbol_name(key.text);
  }

  // A date or time key makes Puppet's loader refuse the file; a boolean key
  // below the top level makes Puppet's lookup refuse the value that holds
  // it, since it takes only text and numbers for keys. A number key whose
  // name the import cannot tell (1:30, which the loader's versions read
  // apart) or that no layer holds (.inf) is refused there too.
  Status check_puppet_key(const YamlNode& key) {
    const PlainScalar typed = typed_value(key);
    if (typed.kind == PlainScalar::Kind::refused && !typed.unloadable.empty()) {
      return Error(yaml_error_at(key.mark, "the key " + wick::quoted(key.text) + " is " + typed.unloadable +
                                               " to Puppet's loader, which its safe loading refuses; write it in "
                                               "quotes"));
    }
    if (path_.size() <= 1) return {};
    if (typed.kind == PlainScalar::Kind::value && typed.value.is_boolean()) {
      refusing_note(key.mark,
                    "the key " + wick::quoted(key.text) + " is the boolean " + typed.value.dump() +
                        " to Puppet's loader, which Puppet's lookup refuses as a key; write it in quotes",
                    key.text);
    } else if (typed.kind == PlainScalar::Kind::unsure) {
      refusing_note(key.mark,
                    "the key " + wick::quoted(key.text) + " may not be the key Puppet's lookup hands on: " +
                        (typed.note.empty() ? "YAML 1.1 loaders read this form differently" : typed.note) +
                        "; write it in quotes",
                    key.text);
    } else if (typed.kind == PlainScalar::Kind::refused) {
      refusing_note(key.mark,
                    "the key " + wick::quoted(key.text) + " is a number to Puppet's loader that no layer can name (" +
                        typed.refusal + "); write it in quotes",
                    key.text);
    }
    return {};
  }

  // The mapping a merge key brings in: one mapping, or several of which an
  // earlier one wins over a later one. Nothing when Puppet's loader keeps
  // "<<" as a key of its own: it merges no alias of a list, no list holding
  // anything but mappings, and no scalar; the Beats' loader refuses those.
  struct Merged {
    Json members;
    Kinds kinds;
  };

  Result<std::optional<Merged>> merge_value(const YamlNode& key, YamlRef value_ref) {
    const char* refusal = "the merge key << takes a mapping or a list of mappings";
    const YamlNode& value = node_at(value_ref.node);
    const bool alias_of_list = value.kind == YamlNode::Kind::sequence && value_ref.alias != kNotAnAlias;
    std::optional<YamlMark> unmerged;
    // Puppet's loader merges an alias of an !!omap as the hash it is, and
    // keeps one written in place as a key of its own.
    const bool omap = types_ == YamlTypes::puppet && value.tag == YamlTag::omap;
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
    if (unmerged && types_ == YamlTypes::beats) {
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

  Result<Json> scalar(const YamlNode& node) {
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
  Status count_bytes(std::size_t size, std::uint32_t alias) {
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
  void note(const YamlMark& mark, const std::string& text, bool refuses = false) {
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
  void refusing_note(const YamlMark& mark, const std::string& text, const std::string& key) {
    if (notes_ == nullptr) return;
    pending_.push_back(PendingRefusal{top_key_, mark, text, where_, key, key.empty() ? node_text_ : std::string()});
  }

  // The refusals pending at the value of `name` in the mapping being read,
  // or below it, among the first `recorded`: that value is replaced by
  // another, merged or the mapping's own, and no lookup sees it.
  void drop_replaced_refusals(const std::string& name, std::size_t recorded) {
    std::vector<std::string> at = where_;
    at.push_back(name);
    const auto replaced = [&at](const PendingRefusal& refusal) {
      return refusal.where.size() >= at.size() && std::equal(at.begin(), at.end(), refusal.where.begin());
    };
    const auto end = pending_.begin() + static_cast<std::ptrdiff_t>(recorded);
    pending_.erase(std::remove_if(pending_.begin(), end, replaced), end);
  }

  struct PendingRefusal {
    std::string top_key;
    YamlMark mark;
    std::string text;
    std::vector<std::string> where;  // the keys and indices that lead to it
    std::string key;                 // a key's refusal: that key of the mapping at `where`
    std::string value;               // a value's refusal: its text
  };

  const YamlGraph& graph_;
  YamlTypes types_;
  std::vector<YamlNote>* notes_;
  Mode mode_;
  std::vector<std::array<std::optional<Checked>, 2>> checked_;  // by node: read outside, inside an alias
  std::size_t deepest_ = 0;                                     // the deepest path below the collection being checked
  std::size_t nodes_ = 0;
  std::size_t repeated_bytes_ = 0;
  std::size_t aliases_open_ = 0;  // aliases being read, one inside another
  std::uint32_t outer_alias_ = kNotAnAlias;
  std::vector<std::uint32_t> path_;
  std::vector<std::string> where_;  // the keys and indices that lead to the value being read
  std::vector<PendingRefusal> pending_;
  // By mapping node, where not every key is its name.
  std::map<std::uint32_t, Kinds> kinds_of_;
  std::string node_text_;  // the text of the scalar being read
  std::string top_key_;
  std::string key_;  // the key whose value is being read
};

// Vector's loader (serde_yaml) reads the whole stream and refuses a second
// document, even an empty one.
Error several_documents(const YamlLaterDocument& later) {
  if (!later.error.empty()) return Error(later.error);
  return Error(yaml_error_at(later.mark, "several documents; one is expected"));
}

// go-yaml and Psych stop at the end of the first document: what a later one
// holds, readable or not, never reaches the agent.
std::string later_document_note(const YamlLaterDocument& later, YamlTypes types) {
  std::string text = "document " + std::to_string(later.number) + " is not imported: " + loader_name(types) +
                     " reads the first document alone";
  if (!later.error.empty()) text += " (nor is this one valid YAML: " + later.error + ")";
  return yaml_error_at(later.mark, text);
}

// `one_document`: a later document, even an empty one, is refused rather
// than noted.
Result<Json> read_yaml_once(std::string_view text, YamlTypes types, std::vector<YamlNote>* notes, bool one_document) {
  if (!is_valid_utf8(text)) return Error("not valid UTF-8");
  // Said in words of its own rather than as one more control character.
  if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    return Error("line " + std::to_string(line) + ": a NUL character, which YAML allows nowhere");
  }
  WICK_ASSIGN(YamlGraph graph, read_yaml_graph(text, kMaxYamlDepth));
  if (types == YamlTypes::beats && graph.slash_escape) {
    return Error(
        yaml_error_at(*graph.slash_escape,
                      "found unknown escape character \\/, which the Beats' YAML loader refuses; write / alone"));
  }
  // go-yaml, ported from an older libyaml, knows YAML 1.1 alone and refuses
  // a document that claims another version.
  if (types == YamlTypes::beats && graph.version && (graph.version->major != 1 || graph.version->minor != 1)) {
    return Error(yaml_error_at(graph.version->mark, "%YAML " + std::to_string(graph.version->major) + "." +
                                                        std::to_string(graph.version->minor) +
                                                        ": the Beats' YAML loader reads YAML 1.1 alone and refuses "
                                                        "this directive; remove the line"));
  }
  if (!graph.later_documents.empty() && one_document) return several_documents(graph.later_documents.front());
  if (graph.nodes.empty()) return Json(nullptr);
  // A document whose aliases expand past a bound is refused, but only after
  // all it expands to is built and thrown away; a check that builds nothing
  // finds the same error in time that grows with the text. The counts of the
  // graph are at least those of a read, so a document within them is read
  // at once.
  const YamlExpansion& whole = graph.nodes.front().expansion;
  if (whole.nodes > kMaxYamlNodes || whole.repeated_bytes > kMaxYamlAliasBytes) {
    Result<Json> checked = Converter(graph, types, nullptr, Converter::Mode::checking).convert(YamlRef{});
    if (!checked) return std::move(checked).error();
  }
  Converter converter(graph, types, notes);
  Result<Json> read = converter.convert(YamlRef{});
  if (read) converter.keep_refusing_notes(*read);
  if (read && notes != nullptr) {
    for (const YamlLaterDocument& later : graph.later_documents) {
      if (!later.empty) notes->push_back(YamlNote{"", later_document_note(later, types)});
    }
  }
  return read;
}

}  // namespace

// A file saved twice with a byte order mark: every agent's loader takes the
// second mark for a character that starts the first line, one column to the
// right of the lines below it. go-yaml then refuses the file or drops a
// character of a later key; libyaml, under Puppet's and Vector's loaders,
// reads the file as written only where that line holds no node (a blank line
// or a comment), else refuses it, or, as Puppet's loader does, keeps the
// first line's key alone.
constexpr std::string_view kTwoMarksError = "the text begins with two byte order marks (EF BB BF EF BB BF), which ";

Result<Json> read_yaml_as_given(std::string_view text, YamlTypes types, std::vector<YamlNote>* notes) {
  return read_yaml_once(text, types, notes, types == YamlTypes::core);
}

Result<Json> read_yaml(std::string_view text, YamlTypes types, std::vector<YamlNote>* notes) {
  // As editors on Windows save it, and as every agent's loader skips it.
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  const bool second_mark = text.starts_with(kUtf8ByteOrderMark);
  if (second_mark && types == YamlTypes::beats) {
    return Error(std::string(kTwoMarksError) +
                 "the Beats' YAML loader misreads: it refuses the file or drops a character of a key; save it with one "
                 "mark or none");
  }
  if (second_mark) {
    // What follows the first line's node is no later document but the rest
    // of the file, misread.
    Result<Json> value = read_yaml_once(text, types, notes, true);
    if (value) return value;
    return std::move(value).error().context(std::string(kTwoMarksError) + loader_name(types) +
                                            " reads as a character one column right of the lines below; save it "
                                            "with one mark or none");
  }
  return read_yaml_once(text, types, notes, types == YamlTypes::core);
}

}  // namespace wick
