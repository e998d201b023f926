/*
 * Checks the generated Telegraf options against exact expected text. A small MIB is parsed,
 * objects are chosen from it by name, and the resulting TOML blocks are compared whole, so a
 * changed space or a changed block order fails. The selection tests go through one helper that
 * turns both outcomes, text or unknown names, into a single string. Others call the field writer
 * directly with a placeholder header, to look at one block alone. The final test also parses the
 * output, to show that clause text taken from the MIB adds no keys or tables.
 */
#include "mib/telegraf_snmp.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "mib/mib_reader.h"
#include "spec/toml_reader.h"

namespace wick {
namespace {

// The numbering is chosen to separate cases: zTable is 3 and aTable is 4, so name order and OID
// order of the tables differ. aTable's single column is not accessible, and plain has neither
// SYNTAX nor MAX-ACCESS.
constexpr const char* kMib = R"(
M DEFINITIONS ::= BEGIN
top OBJECT IDENTIFIER ::= { enterprises 9 }
uptime OBJECT-TYPE SYNTAX TimeTicks MAX-ACCESS read-only UNITS "centi-seconds" ::= { top 1 }
hidden OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS not-accessible ::= { top 2 }
zTable OBJECT-TYPE SYNTAX SEQUENCE OF ZEntry MAX-ACCESS not-accessible ::= { top 3 }
zEntry OBJECT-TYPE SYNTAX ZEntry MAX-ACCESS not-accessible INDEX { zIndex } ::= { zTable 1 }
zIndex OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS not-accessible ::= { zEntry 1 }
zName OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) MAX-ACCESS read-only ::= { zEntry 2 }
zAddr OBJECT-TYPE SYNTAX IpAddress MAX-ACCESS read-only ::= { zEntry 3 }
aTable OBJECT-TYPE SYNTAX SEQUENCE OF AEntry ::= { top 4 }
aEntry OBJECT-TYPE SYNTAX AEntry INDEX { aMac } ::= { aTable 1 }
aMac OBJECT-TYPE SYNTAX MacAddress MAX-ACCESS not-accessible ::= { aEntry 1 }
plain OBJECT-TYPE ::= { top 5 }
tagged OBJECT-TYPE SYNTAX SnmpAdminString ::= { top 6 }
trap NOTIFICATION-TYPE OBJECTS { uptime } ::= { top 7 }
END
)";

// Runs parse and write in one step. Unknown names come back with an "ERR " prefix, so one string
// comparison covers both alternatives of the variant.
std::string write(const std::vector<std::string>& names, const std::string& key = "inputs.snmp") {
  const std::vector<MibSource> sources = {{"m", kMib}};
  const auto r = parse_mib_modules(sources);
  auto out = write_telegraf_snmp(r, names, key);
  if (auto* unknown = std::get_if<UnknownMibObjects>(&out)) return "ERR " + unknown->text();
  return std::get<std::string>(out);
}

// enterprises is 1.3.6.1.4.1, top adds 9 and uptime adds 1; the closing .0 is the instance of a
// scalar.
const char* const kUptime =
    "[[spec.instances.\"inputs.snmp\".options.field]]\nname = \"uptime\"\noid = \"1.3.6.1.4.1.9.1.0\"\n"
    "# TimeTicks; units: centi-seconds\n\n";
// The index column zIndex is not accessible, so it gets no field block; index_as_tag makes
// Telegraf tag rows with their index instead.
const char* const kZTable =
    "[[spec.instances.\"inputs.snmp\".options.table]]\nname = \"zTable\"\noid = \"1.3.6.1.4.1.9.3\"\n"
    "index_as_tag = true\n\n";
// In TOML a table.field header belongs to the last table block before it, so this text is valid
// only after kZTable. The OID is table 3, entry 1, column 2, without the .0 of a scalar.
const char* const kZName =
    "[[spec.instances.\"inputs.snmp\".options.table.field]]\nname = \"zName\"\noid = \"1.3.6.1.4.1.9.3.1.2\"\n"
    "is_tag = true\n# DisplayString (SIZE (0..255))\n\n";
const char* const kZAddr =
    "[[spec.instances.\"inputs.snmp\".options.table.field]]\nname = \"zAddr\"\noid = \"1.3.6.1.4.1.9.3.1.3\"\n"
    "conversion = \"ipaddr\"\n# IpAddress\n\n";
const char* const kATable =
    "[[spec.instances.\"inputs.snmp\".options.table]]\nname = \"aTable\"\noid = \"1.3.6.1.4.1.9.4\"\n"
    "index_as_tag = true\n\n";

TEST(WriteTelegrafSnmp, Selection) {
  // Expected for the whole subtree: scalars 1, 5 and 6, then aTable before zTable although its
  // number is higher. plain has no comment line, having neither syntax nor units, and the text
  // scalar tagged gets no is_tag, unlike the text column zName.
  const std::string top_text =
      std::string(kUptime) +
      "[[spec.instances.\"inputs.snmp\".options.field]]\nname = \"plain\"\noid = \"1.3.6.1.4.1.9.5.0\"\n\n"
      "[[spec.instances.\"inputs.snmp\".options.field]]\nname = \"tagged\"\noid = \"1.3.6.1.4.1.9.6.0\"\n"
      "# SnmpAdminString\n\n" +
      kATable + kZTable + kZName + kZAddr;
  struct Case {
    const char* name;
    std::vector<std::string> objects;
    std::string text;
  };
  // The order of the names matters when a table and its column are both given: zTable then zAddr
  // narrows the table to that column, while zAddr then zTable widens it to zName and zAddr. An
  // unknown name suppresses the output for the known ones and is reported as often as it was
  // given.
  const std::vector<Case> cases = {
      {"a scalar", {"uptime"}, kUptime},
      {"a node: pollable scalars first, then tables in name order, hidden scalar skipped", {"top"}, top_text},
      {"a scalar named directly is written even when not accessible",
       {"hidden"},
       "[[spec.instances.\"inputs.snmp\".options.field]]\nname = \"hidden\"\noid = \"1.3.6.1.4.1.9.2.0\"\n"
       "# Integer32\n\n"},
      {"a scalar reached twice is written once, at its first place", {"uptime", "top"}, top_text},
      {"table then column: only that column", {"zTable", "zAddr"}, std::string(kZTable) + kZAddr},
      {"column then table: every column", {"zAddr", "zTable"}, std::string(kZTable) + kZName + kZAddr},
      {"a row selects its table", {"zEntry"}, std::string(kZTable) + kZName + kZAddr},
      {"a table without pollable columns keeps its block", {"aTable"}, kATable},
      {"a not-accessible column named directly: only the table block", {"zIndex"}, kZTable},
      {"a notification writes nothing", {"trap"}, ""},
      {"unknown names", {"nope", "uptime", "nope"}, "ERR unknown object(s): nope, nope"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write(c.objects), c.text) << c.name;
  }
}

TEST(WriteTelegrafSnmp, InstanceKeyIsQuotedInEveryHeader) {
  // Naming a column brings in its table block too, so one call yields both kinds of header that
  // carry the key.
  const std::string got = write({"zName"}, "my\"key");
  EXPECT_EQ(got.find("[[spec.instances.\"my\\\"key\".options.table]]"), 0u);
  EXPECT_NE(got.find("[[spec.instances.\"my\\\"key\".options.table.field]]"), std::string::npos);
}

TEST(QuoteString, EveryControlCharacterIsEscaped) {
  // The literal is split because a hex escape takes in the hex digits that follow: "\x7fb" would
  // be read as one escape. TOML does not allow a raw U+007F in a basic string, while JSON does,
  // hence the escape expected here.
  EXPECT_EQ(quote_string("a\x7f"
                         "b\x01\t\"\\"),
            "\"a\\u007fb\\u0001\\t\\\"\\\\\"");
  EXPECT_NE(write({"zName"}, "inputs.snmp\x7f").find("[[spec.instances.\"inputs.snmp\\u007f\".options.table]]"),
            std::string::npos);
}

TEST(WriteTelegrafSnmp, ConversionsApplyToScalarsAndColumnsAlike) {
  const std::vector<MibSource> sources = {{"m", "x OBJECT-TYPE SYNTAX PhysAddress ::= { iso 1 }"}};
  const auto r = parse_mib_modules(sources);
  std::string out;
  // The header is written as given, so "H" stands in for a real one. iso is 1, which makes x 1.1
  // and its scalar instance 1.1.0.
  write_snmp_field(out, "H", r.objects[0], true, false);
  EXPECT_EQ(out, "H\nname = \"x\"\noid = \"1.1.0\"\nconversion = \"hwaddr\"\n# PhysAddress\n\n");
}

// Syntax and units end up in a TOML comment, which stops at the line end. A line feed kept from
// "sec\n[evil]\nk = 1" would turn the rest into a table with a key.
TEST(WriteSnmpField, CommentStaysOnOneLine) {
  const struct {
    const char* name;
    const char* clauses;
    const char* comment;
  } cases[] = {
      {"line feed in units", "SYNTAX Integer32 UNITS \"sec\n[evil]\nk = 1\"", "# Integer32; units: sec [evil] k = 1\n"},
      {"CR LF is one space", "SYNTAX Integer32 UNITS \"a\r\nb\"", "# Integer32; units: a b\n"},
      {"lone CR", "UNITS \"a\rb\"", "# units: a b\n"},
      {"other control characters",
       "UNITS \"a\x01"
       "b\x7f\"",
       "# units: a b \n"},
      {"tab kept", "UNITS \"a\tb\"", "# units: a\tb\n"},
      {"line break in syntax", "SYNTAX INTEGER { up(1),\n down(2) }", "# INTEGER { up(1), down(2) }\n"},
      {"escape", "UNITS \"\x1b[2Jx\"", "# units:  [2Jx\n"},
      {"clipboard (OSC 52)", "UNITS \"\x1b]52;c;aGk=\x07\"", "# units:  ]52;c;aGk= \n"},
      {"8-bit CSI and the other C1 controls",
       "UNITS \"\xc2\x9b"
       "31m \xc2\x80\xc2\x9f\"",
       "# units: \\u{9b}31m \\u{80}\\u{9f}\n"},
      {"quotes and $()", "UNITS \"'$(id)'\"", "# units: '$(id)'\n"},
  };
  for (const auto& c : cases) {
    const std::vector<MibSource> sources = {{"m", std::string("x OBJECT-TYPE ") + c.clauses + " ::= { iso 1 }"}};
    const auto r = parse_mib_modules(sources);
    // Stops the test here if the clauses broke the parse, since objects[0] is read next.
    ASSERT_EQ(r.objects.size(), 1u) << c.name;
    std::string out;
    write_snmp_field(out, "H", r.objects[0], true, false);
    // The expected comment brings its own line feed; the one added here is the empty line that
    // closes the block.
    EXPECT_EQ(out, std::string("H\nname = \"x\"\noid = \"1.1.0\"\n") + c.comment + "\n") << c.name;
    // The whole output reads as TOML, with no table but the field's.
    auto written = write_telegraf_snmp(r, {"x"}, "inputs.snmp");
    ASSERT_TRUE(std::holds_alternative<std::string>(written)) << c.name;
    auto toml = read_spec_toml(std::get<std::string>(written));
    ASSERT_TRUE(toml.ok()) << c.name << ": " << toml.error().to_string();
    // The single top-level member is spec. A table such as [evil] escaping from the comment would
    // be a second one.
    EXPECT_EQ(toml->size(), 1u) << c.name;
    const Json& options = (*toml)["spec"]["instances"]["inputs.snmp"]["options"];
    EXPECT_EQ(options.size(), 1u) << c.name;
    // A key that slipped out of the comment into the field block would raise this count to 3.
    EXPECT_EQ(options["field"][0].size(), 2u) << c.name << ": name and oid only";
  }
}

}  // namespace
}  // namespace wick
