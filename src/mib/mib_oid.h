// OID resolution through parent chains and the built-in roots.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

// Name to resolved OID, or nullopt for a name known to have none. The keys
// view the definitions' names and the root table.
using MibOidMemo = std::unordered_map<std::string_view, std::optional<std::string>>;
using MibRootMap = std::unordered_map<std::string_view, std::string_view>;
using MibDefinitionIndex = std::unordered_map<std::string_view, std::size_t>;

MibRootMap mib_root_oid_map();

// The OID of `name`: through its last definition's parent chain (at most 64
// links; cycles and longer chains have none), else the root table. Every
// result, failures included, is remembered in `memo`; the one returned is
// the memo's entry.
const std::optional<std::string>& resolve_mib_oid(std::string_view name,
                                                  const std::vector<MibDefinition>& definitions,
                                                  const MibDefinitionIndex& definition_index,
                                                  const MibRootMap& root_oid_map, MibOidMemo& memo,
                                                  int depth);

}  // namespace wick
