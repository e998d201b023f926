#include "mib/mib_oid.h"

#include <charconv>

namespace wick {
namespace {

constexpr int kMaxParentDepth = 64;

// Appends the sub-identifiers to an OID text, dot-separated.
void append_sub_ids(std::string& oid, const std::vector<std::uint32_t>& ids) {
  for (std::uint32_t id : ids) {
    if (!oid.empty()) oid += '.';
    char digits[10];
    const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    oid.append(digits, end);
  }
}

}  // namespace

bool is_mib_root_name(std::string_view name) {
  for (const MibRoot& root : MIB_ROOTS) {
    if (root.name == name) return true;
  }
  return false;
}

MibRootMap mib_root_oid_map() {
  MibRootMap map;
  for (const MibRoot& root : MIB_ROOTS) map.emplace(root.name, root.oid);
  return map;
}

const std::optional<std::string>& resolve_mib_oid(std::string_view name,
                                                  const std::vector<MibDefinition>& definitions,
                                                  const MibDefinitionIndex& definition_index,
                                                  const MibRootMap& root_oid_map, MibOidMemo& memo,
                                                  int depth) {
  if (auto hit = memo.find(name); hit != memo.end()) return hit->second;

  std::optional<std::string> result;
  if (auto def = definition_index.find(name); def != definition_index.end()) {
    const MibDefinition& d = definitions[def->second];
    static const std::optional<std::string> kNoParent = std::string();
    static const std::optional<std::string> kUnresolved;
    // Memo entries stay where they are when the memo grows, so the parent's
    // text can be read from it while this name's entry is added.
    const std::optional<std::string>* parent_oid = &kNoParent;
    if (d.parent) {
      parent_oid = depth >= kMaxParentDepth
                       ? &kUnresolved
                       : &resolve_mib_oid(*d.parent, definitions, definition_index, root_oid_map, memo,
                                          depth + 1);
    }
    if (*parent_oid) {
      std::string oid = **parent_oid;
      append_sub_ids(oid, d.sub_ids);
      result = std::move(oid);
    }
  } else if (auto root = root_oid_map.find(name); root != root_oid_map.end()) {
    result = std::string(root->second);
  }
  std::optional<std::string>& entry = memo[name];
  entry = std::move(result);
  return entry;
}

}  // namespace wick
