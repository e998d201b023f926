#include "commands/mib/mib_render.h"

#include <vector>

#include "core/json.h"
#include "mib/mib_object.h"
#include "mib/mib_select.h"
#include "output/command_context.h"
#include "output/print.h"
#include "output/table.h"

namespace wick {
namespace {

// The texts move into the JSON value: the object is not read again. The
// members go in key order, each at the end, so none needs a search.
Json mib_object_json(MibObject&& o) {
  Json j = Json::object();
  auto& members = j.get_ref<Json::object_t&>();
  const auto put = [&](const char* key, Json value) { members.emplace_hint(members.end(), key, std::move(value)); };
  if (o.access) put("access", std::move(*o.access));
  if (o.description) put("description", std::move(*o.description));
  if (!o.index.empty()) put("index", std::move(o.index));
  put("kind", mib_object_kind_text(o.kind));
  put("module", std::move(o.module));
  put("name", std::move(o.name));
  put("oid", std::move(o.oid));
  if (o.syntax) put("syntax", std::move(*o.syntax));
  if (o.units) put("units", std::move(*o.units));
  return j;
}

Json unresolved_json(const UnresolvedObject& u) {
  return Json{{"name", u.name}, {"module", u.module}, {"parent", u.parent}};
}

// NAME, OID, KIND, SYNTAX, ACCESS, UNITS; empty cells where an object has
// no SYNTAX, access or units.
std::vector<TableRow> mib_object_rows(const std::vector<const MibObject*>& objects) {
  std::vector<TableRow> rows;
  for (const MibObject* o : objects) {
    rows.push_back({o->name, o->oid, std::string(mib_object_kind_text(o->kind)), o->syntax.value_or(""),
                    o->access.value_or(""), o->units.value_or("")});
  }
  return rows;
}

}  // namespace

Status render_mib(const CommandContext& ctx, MibParseResult& result, const MibSelection& selection,
                  const std::optional<std::string>& telegraf) {
  for (const UnresolvedObject& u : result.unresolved) {
    print_stderr_line(ctx, "unresolved: " + u.name + " (" + u.module + ") is under " + u.parent +
                               ", which no given file defines");
  }

  if (ctx.json) {
    Json out = Json::object();
    out["modules"] = std::move(result.modules);
    Json objects = Json::array();
    objects.get_ref<Json::array_t&>().reserve(selection.objects.size());
    for (const MibObject* o : selection.objects) {
      MibObject& object = result.objects[static_cast<std::size_t>(o - result.objects.data())];
      objects.push_back(mib_object_json(std::move(object)));
    }
    out["objects"] = std::move(objects);
    Json unresolved = Json::array();
    for (const UnresolvedObject& u : result.unresolved) unresolved.push_back(unresolved_json(u));
    out["unresolved"] = std::move(unresolved);
    if (telegraf) out["telegraf"] = *telegraf;
    return print_json(ctx, out);
  }
  if (telegraf) {
    if (telegraf->empty()) return {};
    return print_text(ctx, *telegraf);
  }
  return print_text(ctx, format_table({"NAME", "OID", "KIND", "SYNTAX", "ACCESS", "UNITS"},
                                      mib_object_rows(selection.objects)));
}

}  // namespace wick
