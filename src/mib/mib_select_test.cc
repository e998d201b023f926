/*
 * A small module text is parsed once, and a table of cases runs the selection over it, checking
 * both result lists each time. Names are compared in order, so the cases also fix the order of the
 * objects and of the unknown names.
 */
#include "mib/mib_select.h"

#include <gtest/gtest.h>

#include "mib/mib_reader.h"

namespace wick {
namespace {

// The objects view the text: a literal, which outlives them.
MibParseResult sample() {
  // `lost` hangs under `nowhere`, which this text does not define, so it yields no object and its
  // name must come out as unknown.
  const MibSourceView sources[] = {{"m",
                                    "sysDescr OBJECT-TYPE SYNTAX X ::= { system 1 }\n"
                                    "ifTable OBJECT-TYPE SYNTAX SEQUENCE OF E ::= { interfaces 2 }\n"
                                    "ifEntry OBJECT-TYPE SYNTAX E INDEX { ifIndex } ::= { ifTable 1 }\n"
                                    "ifIndex OBJECT-TYPE SYNTAX I ::= { ifEntry 1 }\n"
                                    "other OBJECT IDENTIFIER ::= { transmission 1 }\n"
                                    "ifStack OBJECT IDENTIFIER ::= { interfaces 20 }\n"
                                    "lost OBJECT IDENTIFIER ::= { nowhere 1 }\n"}};
  return parse_mib_modules(sources);
}

std::vector<std::string> names_of(const MibSelection& s) {
  std::vector<std::string> out;
  for (const MibObject* o : s.objects) out.emplace_back(o->name);
  return out;
}

TEST(SelectMibObjects, Table) {
  // The selections hold pointers into `r`, so it has to live through the loop.
  const auto r = sample();
  struct Case {
    const char* name;
    std::vector<std::string> given;
    std::vector<std::string> selected;
    std::vector<std::string> unknown;
  };
  // Expected objects follow OID order, compared number by number, not the order of the text:
  // `other` is written before `ifStack` but comes after it, as 10 follows 2. Where a name is
  // unknown, `selected` is empty although `other` exists.
  const std::vector<Case> cases = {
      {"no names select everything", {}, {"sysDescr", "ifTable", "ifEntry", "ifIndex", "ifStack", "other"}, {}},
      {"a table brings its row and columns", {"ifTable"}, {"ifTable", "ifEntry", "ifIndex"}, {}},
      {"1.3.6.1.2.1.10 is not below 1.3.6.1.2.1.1", {"sysDescr"}, {"sysDescr"}, {}},
      {"1.3.6.1.2.1.2.20 is not below 1.3.6.1.2.1.2.2", {"ifTable"}, {"ifTable", "ifEntry", "ifIndex"}, {}},
      {"a name given twice selects once", {"ifIndex", "ifIndex"}, {"ifIndex"}, {}},
      {"unknown names in order, repeats kept", {"nosuch", "other", "nosuch"}, {}, {"nosuch", "nosuch"}},
      {"an unresolved name is unknown", {"lost"}, {}, {"lost"}},
  };
  for (const Case& c : cases) {
    const auto s = select_mib_objects(r, c.given);
    EXPECT_EQ(names_of(s), c.selected) << c.name;
    EXPECT_EQ(s.unknown, c.unknown) << c.name;
  }
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((UnknownMibObjects{{"nosuch", "nosuch"}}.text()), "unknown object(s): nosuch, nosuch");
}

}  // namespace
}  // namespace wick
