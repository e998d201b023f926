#include "mib/telegraf_snmp.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/json_text.h"

namespace wick {
namespace {

bool pollable(const MibObject& o) {
  return !o.access || (*o.access != "not-accessible" && *o.access != "accessible-for-notify");
}

std::string base_type(const MibObject& o) {
  if (!o.syntax) return "";
  const std::size_t end = o.syntax->find_first_of(" (");
  return std::string(o.syntax->substr(0, end));
}

const MibObject* table_of(const MibParseResult& result, const MibObject& o) {
  for (const MibObject& t : result.objects) {
    if (t.kind == MibObjectKind::table && oid_at_or_below(o.oid, t.oid)) return &t;
  }
  return nullptr;
}

std::string replace_key(std::string_view pattern, const std::string& key) {
  std::string out(pattern);
  out.replace(out.find("{}"), 2, key);
  return out;
}

// A comment runs to the end of its line, and TOML allows no control
// character but tab in it: a line break inside a SYNTAX or UNITS text would
// end the comment and let the rest be read as TOML. Each line break (CR LF
// counts as one) and every other such character becomes a space. A C1
// control (the MIB text is UTF-8) would act on the terminal the text is
// printed to: it is written `\u{HH}`, as the table shows it.
std::string comment_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == '\xc2' && next >= 0x80 && next <= 0x9f) {
      out += "\\u{";
      out += kHex[next >> 4];
      out += kHex[next & 0xf];
      out += '}';
      ++i;
      continue;
    }
    const bool control = (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f';
    out += control ? ' ' : c;
  }
  return out;
}

}  // namespace

// A JSON string literal leaves U+007F as it is, which no TOML string may
// hold: it is escaped like the other control characters.
std::string quote_string(std::string_view text) {
  std::string literal = json_string_literal(text);
  for (std::size_t at = literal.find('\x7f'); at != std::string::npos; at = literal.find('\x7f', at)) {
    literal.replace(at, 1, "\\u007f");
  }
  return literal;
}

void write_snmp_field(std::string& out, const std::string& header, const MibObject& object, bool scalar, bool column) {
  const std::string oid = std::string(object.oid).append(scalar ? ".0" : "");
  out += header + "\nname = " + quote_string(object.name) + "\noid = " + quote_string(oid) + "\n";
  const std::string base = base_type(object);
  if (column && (base == "DisplayString" || base == "SnmpAdminString")) out += "is_tag = true\n";
  if (base == "IpAddress") out += "conversion = \"ipaddr\"\n";
  if (base == "MacAddress" || base == "PhysAddress") out += "conversion = \"hwaddr\"\n";
  std::vector<std::string> parts;
  if (object.syntax && !object.syntax->empty()) parts.emplace_back(*object.syntax);
  if (object.units) parts.push_back(std::string("units: ").append(*object.units));
  if (!parts.empty()) {
    std::string comment = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) comment += "; " + parts[i];
    out += "# " + comment_text(comment) + "\n";
  }
  out += "\n";
}

std::variant<std::string, UnknownMibObjects> write_telegraf_snmp(const MibParseResult& result,
                                                                 const std::vector<std::string>& names,
                                                                 const std::string& instance_key) {
  std::unordered_map<std::string_view, const MibObject*> by_name;
  for (const MibObject& o : result.objects) by_name[o.name] = &o;

  UnknownMibObjects unknown;
  for (const std::string& n : names) {
    if (!by_name.contains(n)) unknown.names.push_back(n);
  }
  if (!unknown.names.empty()) return unknown;

  std::vector<const MibObject*> scalars;
  // An empty column set means every column of the table.
  std::map<std::string_view, std::set<std::string_view>> tables;
  for (const std::string& n : names) {
    const MibObject& o = *by_name.at(n);
    switch (o.kind) {
      case MibObjectKind::node:
        for (const MibObject& r : result.objects) {
          if (!oid_at_or_below(r.oid, o.oid)) continue;
          if (r.kind == MibObjectKind::table) tables[r.name].clear();
          if (r.kind == MibObjectKind::scalar && pollable(r)) scalars.push_back(&r);
        }
        break;
      case MibObjectKind::scalar:
        scalars.push_back(&o);
        break;
      case MibObjectKind::table:
        tables[o.name].clear();
        break;
      case MibObjectKind::row:
        if (const MibObject* t = table_of(result, o)) tables[t->name].clear();
        break;
      case MibObjectKind::column:
        if (const MibObject* t = table_of(result, o)) tables[t->name].insert(o.name);
        break;
      case MibObjectKind::notification:
      case MibObjectKind::conformance:
        break;
    }
  }

  const std::string key = quote_string(instance_key);
  std::string out;
  std::unordered_set<std::string_view> written;
  const std::string field_header = replace_key("[[spec.instances.{}.options.field]]", key);
  for (const MibObject* s : scalars) {
    if (!written.insert(s->name).second) continue;
    write_snmp_field(out, field_header, *s, true, false);
  }
  const std::string table_header = replace_key("[[spec.instances.{}.options.table]]", key);
  const std::string column_header = replace_key("[[spec.instances.{}.options.table.field]]", key);
  for (const auto& [name, columns] : tables) {
    const MibObject& t = *by_name.at(name);
    out += table_header + "\nname = " + quote_string(t.name) + "\noid = " + quote_string(t.oid) +
           "\nindex_as_tag = true\n\n";
    for (const MibObject& c : result.objects) {
      if (c.kind != MibObjectKind::column || !oid_at_or_below(c.oid, t.oid) || !pollable(c)) continue;
      if (!columns.empty() && !columns.contains(c.name)) continue;
      write_snmp_field(out, column_header, c, false, true);
    }
  }
  return out;
}

}  // namespace wick
