/*
 * Names are resolved to objects first, then one pass over the parsed list keeps each object at or
 * below a resolved one. The selection points into `result.objects`, so that list must outlive it
 * unchanged.
 */
#include "mib/mib_select.h"

namespace wick {

std::string UnknownMibObjects::text() const {
  std::string out = "unknown object(s): ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

bool oid_at_or_below(std::string_view oid, std::string_view base) {
  // The dot keeps siblings apart: 1.3.6.1.2.1.2.20 starts with 1.3.6.1.2.1.2.2, but a 0 follows.
  // The size check comes first, so the index stays inside `oid`.
  return oid == base || (oid.size() > base.size() && oid.starts_with(base) && oid[base.size()] == '.');
}

bool object_selected(const std::vector<std::string>& names, const std::vector<const MibObject*>& chosen,
                     const MibObject& object) {
  if (names.empty()) return true;
  for (const MibObject* c : chosen) {
    if (oid_at_or_below(object.oid, c->oid)) return true;
  }
  return false;
}

MibSelection select_mib_objects(const MibParseResult& result, const std::vector<std::string>& names) {
  MibSelection selection;
  std::vector<const MibObject*> chosen;
  for (const std::string& name : names) {
    const MibObject* found = nullptr;
    for (const MibObject& o : result.objects) {
      if (o.name == name) {
        found = &o;
        break;
      }
    }
    if (found) {
      chosen.push_back(found);
    } else {
      selection.unknown.push_back(name);
    }
  }
  // One unknown name leaves the whole selection empty, even if others were found.
  if (!selection.unknown.empty()) return selection;
  // Walking the objects, not the names, keeps list order and adds an object once however many
  // chosen ones cover it.
  for (const MibObject& o : result.objects) {
    if (object_selected(names, chosen, o)) selection.objects.push_back(&o);
  }
  return selection;
}

}  // namespace wick
