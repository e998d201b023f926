// Telegraf SNMP input options (field and table blocks with numeric OIDs)
// for chosen MIB objects, as TOML under spec.instances.<key>.options.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "mib/mib_object.h"
#include "mib/mib_select.h"

namespace wick {

// The whole text, or the names that no object bears.
std::variant<std::string, UnknownMibObjects> write_telegraf_snmp(const MibParseResult& result,
                                                                 const std::vector<std::string>& names,
                                                                 const std::string& instance_key);

// Appends one field block: header line, name, oid (".0" for a scalar), the
// tag or conversion line, the SYNTAX/units comment and an empty line.
void write_snmp_field(std::string& out, const std::string& header, const MibObject& object, bool scalar, bool column);

// A JSON string literal of the text, with U+007F escaped too: a TOML string.
std::string quote_string(std::string_view text);

}  // namespace wick
