#include "commands/mib/mib_render.h"

#include <array>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json_text.h"
#include "mib/mib_object.h"
#include "mib/mib_select.h"
#include "output/byte_stream.h"
#include "output/print.h"
#include "output/table.h"
#include "output/table_stream.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// The JSON of thousands of objects goes out as it is written, a buffer at a
// time, instead of as one document built first: memory holds the objects
// once, not twice over as a value tree and its text.
class MibJsonStream {
 public:
  explicit MibJsonStream(ByteWriter& out) : out_(out) {}

  void string_member(std::string_view key, std::string_view text) {
    json_.key(text_, key);
    append_json_string_literal(text_, text);
  }
  void strings_member(std::string_view key, const auto& texts) {
    json_.key(text_, key);
    json_.open_array(text_);
    for (std::string_view text : texts) {
      json_.element(text_);
      append_json_string_literal(text_, text);
    }
    json_.close(text_);
  }
  // Members in key order, as every JSON object of the program.
  Status object(const MibObject& o) {
    json_.element(text_);
    json_.open_object(text_);
    if (o.access) string_member("access", *o.access);
    if (o.description) string_member("description", *o.description);
    if (!o.index.empty()) strings_member("index", o.index);
    string_member("kind", mib_object_kind_text(o.kind));
    string_member("module", o.module);
    string_member("name", o.name);
    string_member("oid", o.oid);
    if (o.syntax) string_member("syntax", *o.syntax);
    if (o.units) string_member("units", *o.units);
    json_.close(text_);
    return text_.size() < kFlushAt ? Status{} : flush();
  }
  void unresolved(const UnresolvedObject& u) {
    json_.element(text_);
    json_.open_object(text_);
    string_member("module", u.module);
    string_member("name", u.name);
    string_member("parent", u.parent);
    json_.close(text_);
  }
  PrettyJsonWriter& json() { return json_; }
  std::string& text() { return text_; }
  Status flush() {
    WICK_TRY(out_.write_all(text_));
    text_.clear();
    return {};
  }

 private:
  static constexpr std::size_t kFlushAt = std::size_t{1} << 16;
  ByteWriter& out_;
  PrettyJsonWriter json_;
  std::string text_;
};

// {modules, objects, [telegraf,] unresolved}, the members in key order.
Status write_mib_json(const CommandContext& ctx, const MibParseResult& result, const MibSelection& selection,
                      const std::optional<std::string>& telegraf) {
  MibJsonStream stream(ctx.stdout);
  PrettyJsonWriter& json = stream.json();
  std::string& text = stream.text();
  json.open_object(text);
  stream.strings_member("modules", result.modules);
  json.key(text, "objects");
  json.open_array(text);
  for (const MibObject* o : selection.objects) WICK_TRY(stream.object(*o));
  json.close(text);
  if (telegraf) stream.string_member("telegraf", *telegraf);
  json.key(text, "unresolved");
  json.open_array(text);
  for (const UnresolvedObject& u : result.unresolved) stream.unresolved(u);
  json.close(text);
  json.close(text);
  text += '\n';
  return stream.flush();
}

// NAME, OID, KIND, SYNTAX, ACCESS, UNITS; empty cells where an object has
// no SYNTAX, access or units. The UNITS text is the MIB author's quoted
// string, shown escaped (kept in `units` when it needs an escape).
std::array<std::string_view, 6> mib_object_cells(const MibObject& o, std::string& units) {
  return {o.name,
          o.oid,
          mib_object_kind_text(o.kind),
          o.syntax.value_or(""),
          o.access.value_or(""),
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

Status render_mib(const CommandContext& ctx, const MibParseResult& result, const MibSelection& selection,
                  const std::optional<std::string>& telegraf) {
  for (const UnresolvedObject& u : result.unresolved) {
    print_stderr_line(
        ctx, "unresolved: " + u.name + " (" + u.module + ") is under " + u.parent + ", which no given file defines");
  }

  if (ctx.json) return write_mib_json(ctx, result, selection, telegraf);
  if (telegraf) {
    if (telegraf->empty()) return {};
    return print_text(ctx, *telegraf);
  }
  return write_mib_table(ctx, selection.objects);
}

}  // namespace wick
