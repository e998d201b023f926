// Choosing MIB objects by name, with everything below them in the OID tree.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "mib/mib_object.h"

namespace wick {

// The names that no resolved object bears, in the order given.
struct UnknownMibObjects {
  std::vector<std::string> names;
  // "unknown object(s): a, b"
  std::string text() const;
};

// The objects of `result` that equal or lie below the first object of each
// given name, in list order; every object when no name is given.
struct MibSelection {
  std::vector<const MibObject*> objects;
  std::vector<std::string> unknown;  // non-empty: nothing was selected
};
MibSelection select_mib_objects(const MibParseResult& result, const std::vector<std::string>& names);

// True when `oid` equals `base` or lies below it.
bool oid_at_or_below(std::string_view oid, std::string_view base);

bool object_selected(const std::vector<std::string>& names, const std::vector<const MibObject*>& chosen,
                     const MibObject& object);

}  // namespace wick
