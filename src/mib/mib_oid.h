// OID resolution through parent chains and the built-in roots.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mib/mib_object.h"

namespace wick {

struct MibRoot {
  std::string_view name;
  std::string_view oid;
};

// Well-known roots, so that modules resolve without the base SMI modules.
inline constexpr std::array<MibRoot, 21> MIB_ROOTS{{
    {"ccitt", "0"},
    {"iso", "1"},
    {"joint-iso-ccitt", "2"},
    {"zeroDotZero", "0.0"},
    {"org", "1.3"},
    {"dod", "1.3.6"},
    {"internet", "1.3.6.1"},
    {"directory", "1.3.6.1.1"},
    {"mgmt", "1.3.6.1.2"},
    {"mib-2", "1.3.6.1.2.1"},
    {"system", "1.3.6.1.2.1.1"},
    {"interfaces", "1.3.6.1.2.1.2"},
    {"transmission", "1.3.6.1.2.1.10"},
    {"experimental", "1.3.6.1.3"},
    {"private", "1.3.6.1.4"},
    {"enterprises", "1.3.6.1.4.1"},
    {"security", "1.3.6.1.5"},
    {"snmpV2", "1.3.6.1.6"},
    {"snmpDomains", "1.3.6.1.6.1"},
    {"snmpProxys", "1.3.6.1.6.2"},
    {"snmpModules", "1.3.6.1.6.3"},
}};

bool is_mib_root_name(std::string_view name);

using MibRootMap = std::unordered_map<std::string_view, std::string_view>;

MibRootMap mib_root_oid_map();

// Gives every definition its OID by following its parent chain. A name used
// in a module means that module's own definition of it, else the definition
// in the module its IMPORTS take it from, else the last definition of the
// name in any module, else the built-in root of that name. The last of a
// module's definitions of a name decides for all of them. A chain is
// followed for at most 64 links: cycles and longer chains have no OID. Every
// result, failures included, is remembered.
class MibOidResolver {
 public:
  // Both lists must outlive the resolver; so must the texts they view.
  // objects[i] is the object of definitions[i]: the OID text of a definition
  // that is the own one of its name (own_definition) goes into `texts`, and
  // its object views it, so that no second list holds the texts.
  // `sub_ids` is the list the definitions' ranges of sub-identifiers are
  // in.
  MibOidResolver(std::span<const MibDefinition> definitions, std::span<const std::uint32_t> sub_ids,
                 std::span<const MibImport> imports, std::span<MibObject> objects, TextStore& texts);

  // Whether definitions[i] has an OID; its text is then the `oid` of
  // objects[own_definition(i)].
  bool has_oid(std::size_t i) { return resolve(own_[i], 0); }

  // The last definition of definitions[i]'s name in its module: the one
  // whose OID the others share.
  std::size_t own_definition(std::size_t i) const { return own_[i]; }

 private:
  struct ScopedName {
    std::uint32_t module;
    std::string_view name;
    bool operator==(const ScopedName&) const = default;
  };
  struct ScopedNameHash {
    std::size_t operator()(const ScopedName& n) const noexcept {
      return std::hash<std::string_view>()(n.name) ^ (std::size_t{n.module} * 0x9e3779b97f4a7c15u);
    }
  };
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

  bool resolve(std::uint32_t own, int depth);
  // The definition that `name`, used in `module`, means, or kNone.
  std::uint32_t definition_of(std::uint32_t module, std::string_view name) const;
  // The last definition of `name` in `module` among the places [first, last)
  // of by_name_ that hold the name, or kNone.
  std::uint32_t own_in(const std::uint32_t* first, const std::uint32_t* last, std::uint32_t module) const;

  std::span<const MibDefinition> definitions_;
  std::span<const std::uint32_t> sub_ids_;
  std::vector<std::uint32_t> module_of_;
  std::vector<std::uint32_t> own_;
  // The definitions ordered by name, then module, then position: the
  // definitions of a name, and of a name in a module, are runs of it. Two
  // lists of numbers hold what maps of every name would, in a fraction of
  // the memory.
  std::vector<std::uint32_t> by_name_;
  // For each place of by_name_, the last definition of its name.
  std::vector<std::uint32_t> last_of_name_;
  std::unordered_map<ScopedName, std::uint32_t, ScopedNameHash> imported_from_;  // to a module
  MibRootMap roots_;
  std::span<MibObject> objects_;
  TextStore& texts_;
  // The OID being made, reused from one definition to the next.
  std::string oid_;
  enum class State : std::uint8_t { kUnread, kResolved, kUnresolvable };
  std::vector<State> state_;
};

}  // namespace wick
