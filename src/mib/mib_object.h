// Records of the MIB reader: definitions found in module text, and the
// resolved objects with their dotted OIDs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_store.h"
#include "mib/mib_token.h"

namespace wick {

// One input of the reader. `label` is the module name of every definition
// before the first module header (the command passes the path as typed).
// The objects read from it view its texts, in place: the source must
// neither go nor move while they are used (a short label or text lies in
// the object itself, not on the heap).
struct MibSource {
  std::string label;
  std::string text;
};

// The same input held elsewhere (a file's text the command holds): both
// texts outlive the reading and every object read from them.
struct MibSourceView {
  std::string_view label;
  std::string_view text;
};

// What an object takes from its definition's body. The body's tokens go
// when their source has been read, so these are read with the definition;
// the views point into the source text, which outlives the reading.
struct MibClauses {
  std::optional<std::string> syntax;
  std::optional<std::string_view> access;
  std::optional<std::string_view> units;
  std::optional<std::string_view> description;  // as written, white space not folded
  std::vector<std::string_view> index;
  std::optional<std::string_view> augments;  // the first word of the AUGMENTS list
};

// A definition as read from a source, before its OID is resolved: what
// resolving needs, and the AUGMENTS target. The texts view the sources
// (their labels and texts); the sub-identifiers of all definitions are one
// list, of which each has a range. A parent or AUGMENTS target, where there
// is one, is a word, never empty: empty means none.
struct MibDefinition {
  std::string_view module;
  std::string_view name;
  std::string_view parent;
  std::string_view augments;
  std::uint32_t sub_ids_begin = 0;
  std::uint32_t sub_ids_end = 0;
};

// One name of a module's IMPORTS list: `module` uses `name` as defined in
// `from`. The texts view the sources.
struct MibImport {
  std::string_view module;
  std::string_view name;
  std::string_view from;
};

enum class MibObjectKind { node, scalar, table, row, column, notification, conformance };

std::string_view mib_object_kind_text(MibObjectKind kind);

// A resolved object. Its texts but the description are views, so that
// thousands of objects hold no copies: the words and strings of a source as
// written (name, module, index words, access, units) view the sources given
// to the reader; the texts made from them (OID, SYNTAX joined) view the
// store of the result the object comes from. Both must outlive the object.
// The description, folded, is a text of its own, which only JSON shows.
struct MibObject {
  std::string_view name;
  std::string_view module;
  std::string_view oid;
  std::vector<std::string_view> index;
  std::optional<std::string_view> syntax;
  std::optional<std::string_view> access;
  std::optional<std::string_view> units;
  std::optional<std::string> description;
  MibObjectKind kind = MibObjectKind::node;
};

struct UnresolvedObject {
  std::string name;
  std::string module;
  std::string parent;  // empty when the definition names none
};

// The objects view the sources read and `texts` (see MibObject); the rest
// holds its own texts.
struct MibParseResult {
  std::vector<std::string> modules;
  TextStore texts;
  std::vector<MibObject> objects;
  std::vector<UnresolvedObject> unresolved;
};

// Orders objects by OID (pieces as unsigned numbers, a prefix first), then by
// name bytes. Returns true when `a` comes before `b`.
bool compare_mib_objects(const MibObject& a, const MibObject& b);

}  // namespace wick
