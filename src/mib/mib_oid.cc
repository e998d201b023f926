/*
 * Turns each definition's parent word and sub-identifiers into a dotted OID text. The constructor
 * numbers the modules, sorts the definitions by name and records which definition stands for each
 * name; these tables do not change afterwards. resolve() then climbs from a definition to its
 * parent, asking definition_of() what the parent word means in that module, and builds the text on
 * the way back down. Results go into state_ and the objects, so a second request for a definition
 * costs one lookup.
 */
#include "mib/mib_oid.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <type_traits>

namespace wick {
namespace {

// The first call has depth 0, so a definition reached at depth 64 may no longer look up a parent.
// It still succeeds when it names none or was resolved earlier.
constexpr int kMaxParentDepth = 64;

// Appends the sub-identifiers to an OID text, dot-separated.
void append_sub_ids(std::string& oid, std::span<const std::uint32_t> ids) {
  for (std::uint32_t id : ids) {
    if (!oid.empty()) oid += '.';
    // The largest 32-bit value, 4294967295, has ten digits, so the conversion cannot run out of
    // room.
    char digits[10];
    const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    oid.append(digits, end);
  }
}

}  // namespace

// read_oid_value() asks this for a leading word with a number, such as iso(1): a root becomes the
// parent, while for another name only the number is kept.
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

MibOidResolver::MibOidResolver(std::span<const MibDefinition> definitions, std::span<const std::uint32_t> sub_ids,
                               std::span<const MibImport> imports, std::span<MibObject> objects, TextStore& texts)
    : definitions_(definitions), sub_ids_(sub_ids), roots_(mib_root_oid_map()), objects_(objects), texts_(texts) {
  const std::size_t n = definitions.size();
  std::unordered_map<std::string_view, std::uint32_t> module_ids;
  module_of_.resize(n);
  std::string_view previous_module;
  // kNone forces a number for the first definition even when its module name is empty and so
  // equals the initial previous_module.
  std::uint32_t module = kNone;
  for (std::size_t i = 0; i < n; ++i) {
    const MibDefinition& d = definitions[i];
    // Definitions come in runs of one module.
    if (module == kNone || d.module != previous_module) {
      // The size is taken before the insertion, so new modules get 0, 1, 2 and so on; a module met
      // again later keeps its first number.
      module = module_ids.try_emplace(d.module, static_cast<std::uint32_t>(module_ids.size())).first->second;
      previous_module = d.module;
    }
    module_of_[i] = module;
  }
  by_name_.resize(n);
  std::iota(by_name_.begin(), by_name_.end(), std::uint32_t{0});
  std::sort(by_name_.begin(), by_name_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int names = definitions[a].name.compare(definitions[b].name);
    if (names != 0) return names < 0;
    // Position breaks the last tie, so the end of each module's run is its last definition.
    return module_of_[a] != module_of_[b] ? module_of_[a] < module_of_[b] : a < b;
  });
  // The last of a module's definitions of a name decides for all of them;
  // the last of all of them stands for the name where nothing else does.
  own_.resize(n);
  last_of_name_.resize(n);
  // Example: linux defined at 0 and 2 in module 0 and at 1 in module 1 sorts as 0, 2, 1. Then own_
  // is 2 for 0 and 2, and 1 for 1, and the last of the name is 2.
  for (std::size_t run = 0; run < n;) {
    const std::string_view name = definitions[by_name_[run]].name;
    std::size_t end = run + 1;
    while (end < n && definitions[by_name_[end]].name == name) ++end;
    std::uint32_t last = 0;
    for (std::size_t k = run; k < end;) {
      std::size_t module_end = k + 1;
      while (module_end < end && module_of_[by_name_[module_end]] == module_of_[by_name_[k]]) ++module_end;
      const std::uint32_t own = by_name_[module_end - 1];
      for (; k < module_end; ++k) own_[by_name_[k]] = own;
      // The maximum is needed because runs are ordered by module number, and an earlier module may
      // hold the later definition.
      last = std::max(last, own);
    }
    std::fill(last_of_name_.begin() + static_cast<std::ptrdiff_t>(run),
              last_of_name_.begin() + static_cast<std::ptrdiff_t>(end), last);
    run = end;
  }
  // Only imports between modules that define something can lead anywhere.
  for (const MibImport& import : imports) {
    const auto into = module_ids.find(import.module);
    const auto from = module_ids.find(import.from);
    if (into != module_ids.end() && from != module_ids.end()) {
      // When a module imports a name twice, the later entry wins.
      imported_from_[{into->second, import.name}] = from->second;
    }
  }
  state_.assign(n, State::kUnread);
}

// The range holds one name ordered by module, so a binary search finds the module's first
// definition of it, which own_ maps to the last.
std::uint32_t MibOidResolver::own_in(const std::uint32_t* first, const std::uint32_t* last,
                                     std::uint32_t module) const {
  const auto found =
      std::lower_bound(first, last, module, [&](std::uint32_t k, std::uint32_t m) { return module_of_[k] < m; });
  return found != last && module_of_[*found] == module ? own_[*found] : kNone;
}

std::uint32_t MibOidResolver::definition_of(std::uint32_t module, std::string_view name) const {
  const auto [first, last] =
      std::equal_range(by_name_.begin(), by_name_.end(), name, [&](const auto& left, const auto& right) {
        // equal_range compares in both directions, position with name and name with position, so
        // either side may be the text.
        const auto text = [&](const auto& side) -> std::string_view {
          if constexpr (std::is_same_v<std::decay_t<decltype(side)>, std::string_view>) {
            return side;
          } else {
            return definitions_[side].name;
          }
        };
        return text(left) < text(right);
      });
  // This must come before the pointers below are formed: an empty range may have no element to
  // dereference.
  if (first == last) return kNone;
  if (const std::uint32_t own = own_in(&*first, &*first + (last - first), module); own != kNone) return own;
  // Imports are followed for one step: the module named must define the name itself, otherwise the
  // last definition of all is used.
  if (auto import = imported_from_.find({module, name}); import != imported_from_.end()) {
    if (const std::uint32_t there = own_in(&*first, &*first + (last - first), import->second); there != kNone) {
      return there;
    }
  }
  return last_of_name_[static_cast<std::size_t>(first - by_name_.begin())];
}

// `own` must be a definition that own_ maps to itself, as has_oid() and definition_of() supply;
// the OID is written to that object alone.
bool MibOidResolver::resolve(std::uint32_t own, int depth) {
  if (state_[own] != State::kUnread) return state_[own] == State::kResolved;
  const MibDefinition& d = definitions_[own];
  // The parent's OID, resolved before this one is made: the deeper calls
  // use oid_ too.
  std::string_view parent_oid;
  bool found = false;
  // Without a parent the sub-identifiers are the whole OID. An empty value thus resolves to an
  // empty text, which is not a failure.
  if (d.parent.empty()) {
    found = true;
  } else if (depth < kMaxParentDepth) {
    // A name with a definition never falls back to the root table, even
    // when its own chain fails.
    if (const std::uint32_t parent = definition_of(module_of_[own], d.parent); parent != kNone) {
      found = resolve(parent, depth + 1);
      if (found) parent_oid = objects_[parent].oid;
    } else if (auto root = roots_.find(d.parent); root != roots_.end()) {
      parent_oid = root->second;
      found = true;
    }
  }
  // A deeper call on a cycle may have recorded a result meanwhile; this one
  // replaces it.
  state_[own] = found ? State::kResolved : State::kUnresolvable;
  objects_[own].oid = {};
  if (found) {
    oid_.assign(parent_oid);
    append_sub_ids(oid_, sub_ids_.subspan(d.sub_ids_begin, d.sub_ids_end - d.sub_ids_begin));
    objects_[own].oid = texts_.keep(oid_);
  }
  return found;
}

}  // namespace wick
