// Records of the MIB reader: definitions found in module text, and the
// resolved objects with their dotted OIDs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mib/mib_token.h"

namespace wick {

// One input of the reader. `label` is the module name of every definition
// before the first module header (the command passes the path as typed).
struct MibSource {
  std::string label;
  std::string text;
};

// A definition as read from a source, before its OID is resolved.
struct MibDefinition {
  std::string module;
  std::string name;
  std::vector<std::uint32_t> sub_ids;
  std::vector<MibToken> body;
  std::optional<std::string> parent;
  std::string macro;
};

enum class MibObjectKind { node, scalar, table, row, column, notification, conformance };

std::string_view mib_object_kind_text(MibObjectKind kind);

struct MibObject {
  std::string name;
  std::string module;
  std::string oid;
  std::vector<std::string> index;
  std::optional<std::string> syntax;
  std::optional<std::string> access;
  std::optional<std::string> units;
  std::optional<std::string> description;
  MibObjectKind kind = MibObjectKind::node;
};

struct UnresolvedObject {
  std::string name;
  std::string module;
  std::string parent;  // empty when the definition names none
};

struct MibParseResult {
  std::vector<std::string> modules;
  std::vector<MibObject> objects;
  std::vector<UnresolvedObject> unresolved;
};

// Orders objects by OID (pieces as unsigned numbers, a prefix first), then by
// name bytes. Returns true when `a` comes before `b`.
bool compare_mib_objects(const MibObject& a, const MibObject& b);

}  // namespace wick
