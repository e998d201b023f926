#include "mib/mib_oid.h"

namespace wick {
namespace {

constexpr int kMaxParentDepth = 64;

std::string join_sub_ids(const std::vector<std::uint32_t>& ids) {
  std::string out;
  for (std::uint32_t id : ids) {
    if (!out.empty()) out += '.';
    out += std::to_string(id);
  }
  return out;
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
  for (const MibRoot& root : MIB_ROOTS) map.emplace(std::string(root.name), std::string(root.oid));
  return map;
}

std::optional<std::string> resolve_mib_oid(const std::string& name,
                                           const std::vector<MibDefinition>& definitions,
                                           const MibDefinitionIndex& definition_index,
                                           const MibRootMap& root_oid_map, MibOidMemo& memo,
                                           int depth) {
  if (auto hit = memo.find(name); hit != memo.end()) return hit->second;

  std::optional<std::string> result;
  if (auto def = definition_index.find(name); def != definition_index.end()) {
    const MibDefinition& d = definitions[def->second];
    std::optional<std::string> parent_oid = std::string();
    if (d.parent) {
      if (depth >= kMaxParentDepth) {
        parent_oid.reset();
      } else {
        parent_oid = resolve_mib_oid(*d.parent, definitions, definition_index, root_oid_map, memo,
                                     depth + 1);
      }
    }
    if (parent_oid) {
      const std::string own = join_sub_ids(d.sub_ids);
      std::string oid = std::move(*parent_oid);
      if (!oid.empty() && !own.empty()) oid += '.';
      oid += own;
      result = std::move(oid);
    }
  } else if (auto root = root_oid_map.find(name); root != root_oid_map.end()) {
    result = root->second;
  }
  memo[name] = result;
  return result;
}

}  // namespace wick
