/*
 * Parses MIB files together, selects objects by name and prints them as a table, as JSON or as
 * Telegraf options. Every read error and unknown name returns before the first output, so a
 * refused command prints no partial result. The JSON branch moves texts out of the parse result,
 * which is why it comes after selection and the Telegraf text, both of which read that result.
 */
#include "commands/mib/mib_command.h"

#include <filesystem>
#include <variant>

#include "api/usage_error.h"
#include "commands/arg_files.h"
#include "core/json.h"
#include "core/unicode.h"
#include "mib/mib_reader.h"
#include "mib/telegraf_snmp.h"
#include "output/print.h"

namespace wick {
namespace {

// The texts move into the JSON value: the object is not read again. The
// members go in key order, each at the end, so none needs a search.
Json mib_object_json(MibObject&& o) {
  Json j = Json::object();
  auto& members = j.get_ref<Json::object_t&>();
  // The hint at the end is right only while keys arrive in ascending order, so a new member
  // belongs at its alphabetical place.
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

Result<std::vector<MibSource>> read_sources(const CommandContext& ctx, const std::vector<std::string>& files) {
  std::vector<MibSource> sources;
  for (const std::string& file : files) {
    // An absolute file replaces the current directory in this join. Errors name the joined path,
    // while the source keeps the name as given.
    const std::string path = (ctx.cwd / std::filesystem::path(file)).string();
    auto bytes = read_file_bytes(path, kMibFileLimit);
    if (!bytes) return mib_file_read_error(path, bytes.error());
    // Module texts are valid UTF-8 almost always: no second copy then.
    sources.push_back({file, is_valid_utf8(*bytes) ? std::move(*bytes) : lossy_utf8(*bytes)});
  }
  return sources;
}

}  // namespace

std::vector<TableRow> mib_object_rows(const std::vector<const MibObject*>& objects) {
  std::vector<TableRow> rows;
  for (const MibObject* o : objects) {
    rows.push_back({o->name, o->oid, std::string(mib_object_kind_text(o->kind)), o->syntax.value_or(""),
                    o->access.value_or(""), o->units.value_or("")});
  }
  return rows;
}

Error mib_file_read_error(const std::string& path, const Error& io_error) {
  return Error(path + ": " + io_error.to_string());
}

Error usage_error_from_unknown_objects(const UnknownMibObjects& unknown) { return usage_error(unknown.text()); }

Status run_mib_command(const CommandContext& ctx, const MibArgs& args) {
  WICK_ASSIGN(const std::vector<MibSource> sources, read_sources(ctx, args.files));
  MibParseResult result = parse_mib_modules(sources);

  const MibSelection selection = select_mib_objects(result, args.objects);
  if (!selection.unknown.empty()) return usage_error_from_unknown_objects({selection.unknown});

  std::string telegraf_text;
  if (args.telegraf) {
    // An empty object list is no error for the table or JSON, but Telegraf output needs at least
    // one name.
    if (args.objects.empty()) return usage_error("--telegraf needs --object NAME");
    auto written = write_telegraf_snmp(result, args.objects, args.instance);
    // The writer returns either the text or the names it does not know; get_if gives null for the
    // text, so the std::get below cannot throw.
    if (auto* unknown = std::get_if<UnknownMibObjects>(&written)) return usage_error_from_unknown_objects(*unknown);
    telegraf_text = std::move(std::get<std::string>(written));
  }

  // These notes go to stderr, keeping stdout to the result alone, and do not make the command
  // fail.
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
      // The selection points to const objects inside result.objects, so the distance from its
      // start gives the index of the modifiable one: a pointer to the third element gives 2. This
      // needs the vector unchanged since selection, and each object selected once, as its texts
      // are moved away here.
      MibObject& object = result.objects[static_cast<std::size_t>(o - result.objects.data())];
      objects.push_back(mib_object_json(std::move(object)));
    }
    out["objects"] = std::move(objects);
    Json unresolved = Json::array();
    // The unresolved entries are copied, not moved.
    for (const UnresolvedObject& u : result.unresolved) unresolved.push_back(unresolved_json(u));
    out["unresolved"] = std::move(unresolved);
    // With --telegraf the member is present even when its text is empty, whereas the plain output
    // below then prints nothing and succeeds.
    if (args.telegraf) out["telegraf"] = telegraf_text;
    return print_json(ctx, out);
  }
  if (args.telegraf) {
    if (telegraf_text.empty()) return {};
    return print_text(ctx, telegraf_text);
  }
  return print_text(ctx, format_table({"NAME", "OID", "KIND", "SYNTAX", "ACCESS", "UNITS"},
                                      mib_object_rows(selection.objects)));
}

}  // namespace wick
