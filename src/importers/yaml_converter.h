// The walk of the YAML reader over one document's graph into a JSON value,
// as one loader (yaml_loader.h) reads it: the walk itself and its bounds
// (yaml_converter.cc), mappings and merges (yaml_mapping.cc), and keys
// (yaml_keys.cc).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "importers/yaml_graph.h"
#include "importers/yaml_loader.h"
#include "importers/yaml_reader.h"
#include "importers/yaml_scalar.h"

namespace wick {

class YamlConverter {
 public:
  // `checking` finds the error a full read gives, if any, without reading a
  // collection again where that cannot end in one: a collection it read
  // without error before, in the same place inside or outside an alias,
  // passes, its nodes and repeated bytes counted, wherever the bounds still
  // hold for all of it. Nothing else can make two reads of one collection end
  // differently (their notes aside, and it makes none), so the error it finds
  // is the full read's. Its values are placeholders, for the error only.
  enum class Mode { build, checking };

  YamlConverter(const YamlGraph& graph, YamlTypes types, std::vector<YamlNote>* notes, Mode mode = Mode::build);

  Result<Json> convert(YamlRef ref);

  // The refusing notes whose value `read` (the document read) still holds.
  void keep_refusing_notes(const Json& read);

 private:
  // A collection read without error: the nodes it visited, how far below it
  // the deepest of them stood, and the bytes it counted as repeated.
  struct Checked {
    std::size_t nodes;
    std::size_t depth;
    std::size_t repeated_bytes;
  };

  // The key Puppet's loader makes of each key of a mapping, where it is not
  // the text the mapping names it by (the number 8, named "8"), by name:
  // kept for every mapping read, for the merges that bring its keys in.
  using Kinds = std::map<std::string, std::string>;

  // The keys of one mapping read so far: as written, as the loader makes
  // them, and as the layer names them.
  struct Members {
    std::set<std::string> names;
    std::set<std::string> loaded;
    std::set<std::string> made;
    Kinds kinds;  // of every member, merged ones too
  };

  // The mapping a merge key brings in.
  struct Merged {
    Json members;
    Kinds kinds;
  };

  struct PendingRefusal {
    std::string top_key;
    YamlMark mark;
    std::string text;
    std::vector<std::string> where;  // the keys and indices that lead to it
    std::string key;                 // a key's refusal: that key of the mapping at `where`
    std::string value;               // a value's refusal: its text
  };

  const YamlNode& node_at(std::uint32_t index) const { return graph_.nodes[index]; }

  // yaml_converter.cc: the walk, scalars, bounds and notes.
  Result<Json> convert_once(std::uint32_t index);
  Result<Json> convert_node(std::uint32_t index);
  Result<Json> sequence(std::uint32_t index);
  Result<Json> scalar(const YamlNode& node);
  bool is_typed(const YamlNode& scalar) const;
  PlainScalar typed_value(const YamlNode& scalar) const;
  Status check_ruby_tag(std::uint32_t index, const std::string& key) const;
  std::string ruby_tag(std::uint32_t index) const;
  Status count_bytes(std::size_t size, std::uint32_t alias);
  void note(const YamlMark& mark, const std::string& text, bool refuses = false);
  void refusing_note(const YamlMark& mark, const std::string& text, const std::string& key);
  void drop_replaced_refusals(const std::string& name, std::size_t recorded);

  // yaml_mapping.cc: mappings, !!omap and merges.
  Result<Json> mapping(std::uint32_t index);
  Result<Json> omap(std::uint32_t index);
  Result<Json> string_mapping(std::uint32_t index);
  bool is_merge_key(YamlRef ref) const;
  Result<std::optional<Merged>> merge_value(const YamlNode& key, YamlRef value_ref);
  Status add_member(Json& object, Members& own, YamlRef key_ref, YamlRef value_ref);
  Status check_same_kind(const Members& own, const std::string& name, const std::string& kind,
                         const YamlMark& mark) const;
  void keep_kinds(std::uint32_t index, Kinds kinds);
  const Kinds& kinds_at(std::uint32_t index) const;

  // yaml_keys.cc: what each loader makes of a key.
  Result<std::string> key_text(YamlRef ref);
  std::optional<std::string> loaded_key(const YamlNode& key) const;
  std::string puppet_key_name(const YamlNode& key) const;
  std::optional<std::string> puppet_symbol_key(const YamlNode& key) const;
  Status check_puppet_key(const YamlNode& key);

  const YamlGraph& graph_;
  const YamlLoader& loader_;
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

}  // namespace wick
