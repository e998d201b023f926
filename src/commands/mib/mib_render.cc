#include "commands/mib/mib_render.h"

#include <array>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "mib/mib_object.h"
#include "mib/mib_select.h"
#include "output/print.h"
#include "output/table.h"
#include "output/table_stream.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// The description moves into the JSON value: the object is not read again.
// The members go in key order, each at the end, so none needs a search.
Json mib_object_json(MibObject&& o) {
  Json j = Json::object();
  auto& members = j.get_ref<Json::object_t&>();
  const auto put = [&](const char* key, Json value) { members.emplace_hint(members.end(), key, std::move(value)); };
  if (o.access) put("access", *o.access);
  if (o.description) put("description", std::move(*o.description));
  if (!o.index.empty()) put("index", o.index);
  put("kind", mib_object_kind_text(o.kind));
  put("module", o.module);
  put("name", o.name);
  put("oid", o.oid);
  if (o.syntax) put("syntax", *o.syntax);
  if (o.units) put("units", *o.units);
  return j;
}

Json unresolved_json(const UnresolvedObject& u) {
  return Json{{"name", u.name}, {"module", u.module}, {"parent", u.parent}};
}

// NAME, OID, KIND, SYNTAX, ACCESS, UNITS; empty cells where an object has
// no SYNTAX, access or units. The UNITS text is the MIB author's quoted
// string, shown escaped (kept in `units` when it needs an escape).
std::array<std::string_view, 6> mib_object_cells(const MibObject& o, std::string& units) {
  return {o.name, o.oid, mib_object_kind_text(o.kind), o.syntax.value_or(""), o.access.value_or(""),
          terminal_view(o.units.value_or(""), units)};
}

// The table of thousands of objects is laid out as it is written: the widths
// first, then line after line through the stream's buffer.
Status write_mib_table(const CommandContext& ctx, const std::vector<const MibObject*>& objects) {
  constexpr std::array<std::string_view, 6> kHeaders = {"NAME", "OID", "KIND", "SYNTAX", "ACCESS", "UNITS"};
  std::vector<std::size_t> widths(kHeaders.size(), 0);
  widen_columns(widths, kHeaders);
  std::string units;
  for (const MibObject* o : objects) widen_columns(widths, mib_object_cells(*o, units));
  TableStream table(ctx.stdout, std::move(widths));
  WICK_TRY(table.row(kHeaders));
  for (const MibObject* o : objects) WICK_TRY(table.row(mib_object_cells(*o, units)));
  return table.finish();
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
  return write_mib_table(ctx, selection.objects);
}

}  // namespace wick
