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

MibOidResolver::MibOidResolver(std::span<const MibDefinition> definitions, std::span<const MibImport> imports)
    : definitions_(definitions), roots_(mib_root_oid_map()) {
  const std::size_t n = definitions.size();
  std::unordered_map<std::string_view, std::uint32_t> module_ids;
  module_of_.resize(n);
  own_index_.reserve(n);
  last_index_.reserve(n);
  std::string_view previous_module;
  std::uint32_t module = kNone;
  for (std::size_t i = 0; i < n; ++i) {
    const MibDefinition& d = definitions[i];
    // Definitions come in runs of one module.
    if (module == kNone || d.module != previous_module) {
      module = module_ids.try_emplace(d.module, static_cast<std::uint32_t>(module_ids.size())).first->second;
      previous_module = d.module;
    }
    module_of_[i] = module;
    own_index_[{module, d.name}] = static_cast<std::uint32_t>(i);
    last_index_[d.name] = static_cast<std::uint32_t>(i);
  }
  own_.resize(n);
  for (std::size_t i = 0; i < n; ++i) own_[i] = own_index_.find({module_of_[i], definitions[i].name})->second;
  // Only imports between modules that define something can lead anywhere.
  for (const MibImport& import : imports) {
    const auto into = module_ids.find(import.module);
    const auto from = module_ids.find(import.from);
    if (into != module_ids.end() && from != module_ids.end()) {
      imported_from_[{into->second, import.name}] = from->second;
    }
  }
  oids_.resize(n);
  resolved_.resize(n);
}

std::uint32_t MibOidResolver::definition_of(std::uint32_t module, std::string_view name) const {
  if (auto own = own_index_.find({module, name}); own != own_index_.end()) return own->second;
  if (auto import = imported_from_.find({module, name}); import != imported_from_.end()) {
    if (auto there = own_index_.find({import->second, name}); there != own_index_.end()) return there->second;
  }
  if (auto last = last_index_.find(name); last != last_index_.end()) return last->second;
  return kNone;
}

std::optional<std::string>& MibOidResolver::resolve(std::uint32_t own, int depth) {
  if (resolved_[own]) return oids_[own];
  const MibDefinition& d = definitions_[own];
  std::optional<std::string> oid;
  if (!d.parent) {
    oid.emplace();
  } else if (depth < kMaxParentDepth) {
    // A name with a definition never falls back to the root table, even
    // when its own chain fails.
    if (const std::uint32_t parent = definition_of(module_of_[own], *d.parent); parent != kNone) {
      oid = resolve(parent, depth + 1);
    } else if (auto root = roots_.find(*d.parent); root != roots_.end()) {
      oid.emplace(root->second);
    }
  }
  if (oid) append_sub_ids(*oid, d.sub_ids);
  // A deeper call on a cycle may have recorded a result meanwhile; this one
  // replaces it.
  resolved_[own] = true;
  oids_[own] = std::move(oid);
  return oids_[own];
}

}  // namespace wick
