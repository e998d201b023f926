/*
 * Checks the reader from whole module texts down to its single steps. Whole texts go through
 * parse_mib_modules and are compared by name, OID, kind, clause and output order; the narrower
 * tests cut a short text with tokenize_mib and hand the tokens to read_oid_value,
 * join_syntax_tokens or read_mib_clauses. testing::clause_tokens gives a second answer to hold the
 * one-pass clause reader against, and compare_mib_objects is tried on objects built by hand.
 * Results view the source texts, so a test has to keep its sources in a named variable or a
 * literal until its last comparison.
 */
#include "mib/mib_reader.h"

#include <gtest/gtest.h>

#include "mib/testing/clause_tokens.h"

namespace wick {
namespace {

// The objects view the texts, which the callers keep for as long as they
// read the result (literals, mostly).
MibParseResult parse(std::vector<MibSourceView> sources) { return parse_mib_modules(sources); }

// Walks the resolved objects in output order and gives the first of that name, so a duplicate
// further on stays hidden. Entries of r.unresolved are not searched: linkDown would give nullptr
// here. The pointer leads into r.objects and holds as long as r lives and its vector is left
// alone.
const MibObject* find(const MibParseResult& r, std::string_view name) {
  for (const MibObject& o : r.objects) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

// The order of the definitions matters: ifXEntry stands before its parent ifXTable, which stands
// before its own parent ifMIBObjects, so OIDs can't be settled in one run from top to bottom. The
// text does not define mib-2 or interfaces, which have to come from roots the reader knows. The
// macro names in IMPORTS and the OBJECT IDENTIFIER inside the IfEntry sequence are there to be
// stepped over, and ifName has ACCESS ahead of MAX-ACCESS to show that position does not decide
// between them.
constexpr const char* kIfMib = R"(
IF-MIB DEFINITIONS ::= BEGIN
IMPORTS
    MODULE-IDENTITY, OBJECT-TYPE, mib-2 FROM SNMPv2-SMI
    DisplayString FROM SNMPv2-TC;

ifMIB MODULE-IDENTITY
    LAST-UPDATED "200006140000Z"
    DESCRIPTION "The MIB module"
    ::= { mib-2 31 }

ifNumber OBJECT-TYPE
    SYNTAX      Integer32
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION
            "The number of network
             interfaces."
    ::= { interfaces 1 }

ifTable OBJECT-TYPE
    SYNTAX      SEQUENCE OF IfEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    ::= { interfaces 2 }

ifEntry OBJECT-TYPE
    SYNTAX      IfEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    INDEX   { ifIndex }
    ::= { ifTable 1 }

IfEntry ::= SEQUENCE { ifIndex InterfaceIndex, ifDescr DisplayString, ifOid OBJECT IDENTIFIER }

ifIndex OBJECT-TYPE
    SYNTAX      Integer32 (1..2147483647)
    MAX-ACCESS  read-only
    ::= { ifEntry 1 }

ifDescr OBJECT-TYPE
    SYNTAX      DisplayString (SIZE (0..255))
    MAX-ACCESS  read-only
    UNITS       "chars"
    ::= { ifEntry 2 }

ifXEntry OBJECT-TYPE
    SYNTAX      IfXEntry
    MAX-ACCESS  not-accessible
    AUGMENTS    { ifEntry }
    ::= { ifXTable 1 }

ifXTable OBJECT-TYPE
    SYNTAX      SEQUENCE OF IfXEntry
    ::= { ifMIBObjects 1 }

ifMIBObjects OBJECT IDENTIFIER ::= { ifMIB 1 }

ifName OBJECT-TYPE
    SYNTAX      DisplayString
    ACCESS      read-write
    MAX-ACCESS  read-only
    ::= { ifXEntry 1 }

linkDown NOTIFICATION-TYPE
    OBJECTS { ifIndex }
    ::= { snmpTraps 3 }

ifGroup OBJECT-GROUP
    OBJECTS { ifNumber }
    ::= { ifMIBObjects 99 }
END
)";

// The deepest chain is ifName: mib-2 31 gives ifMIB 1.3.6.1.2.1.31, and ifMIBObjects, ifXTable,
// ifXEntry and ifName add a 1 each, which makes 1.3.6.1.2.1.31.1.1.1.1. Of the twelve definitions
// eleven resolve and one is listed apart.
TEST(ParseMibModules, KindsClausesAndOids) {
  const auto r = parse({{"if.txt", kIfMib}});
  ASSERT_EQ(r.modules, std::vector<std::string>{"IF-MIB"});
  struct Want {
    const char* name;
    const char* oid;
    MibObjectKind kind;
  };
  // The kinds depend on more than the macro, since most of these are OBJECT-TYPE. SEQUENCE OF
  // marks a table, INDEX or AUGMENTS a row, and ifNumber and ifIndex, both plain integers, differ
  // by their place: ifIndex hangs under a row and is a column, ifNumber does not and is a scalar.
  const Want wants[] = {
      {"ifMIB", "1.3.6.1.2.1.31", MibObjectKind::node},
      {"ifNumber", "1.3.6.1.2.1.2.1", MibObjectKind::scalar},
      {"ifTable", "1.3.6.1.2.1.2.2", MibObjectKind::table},
      {"ifEntry", "1.3.6.1.2.1.2.2.1", MibObjectKind::row},
      {"ifIndex", "1.3.6.1.2.1.2.2.1.1", MibObjectKind::column},
      {"ifDescr", "1.3.6.1.2.1.2.2.1.2", MibObjectKind::column},
      {"ifMIBObjects", "1.3.6.1.2.1.31.1", MibObjectKind::node},
      {"ifXTable", "1.3.6.1.2.1.31.1.1", MibObjectKind::table},
      {"ifXEntry", "1.3.6.1.2.1.31.1.1.1", MibObjectKind::row},
      {"ifName", "1.3.6.1.2.1.31.1.1.1.1", MibObjectKind::column},
      {"ifGroup", "1.3.6.1.2.1.31.1.99", MibObjectKind::conformance},
  };
  // The ASSERT_NE leaves the test at the first missing name. The unchecked dereferences of find
  // further down rely on this, so a name used there has to be in this table too.
  for (const Want& w : wants) {
    const MibObject* o = find(r, w.name);
    ASSERT_NE(o, nullptr) << w.name;
    EXPECT_EQ(o->oid, w.oid) << w.name;
    EXPECT_EQ(o->kind, w.kind) << w.name;
    EXPECT_EQ(o->module, "IF-MIB") << w.name;
  }
  // linkDown hangs under snmpTraps, which nothing defines.
  ASSERT_EQ(r.unresolved.size(), 1u);
  EXPECT_EQ(r.unresolved[0].name, "linkDown");
  // The parent is reported as the module wrote it, which tells a user which module to add.
  EXPECT_EQ(r.unresolved[0].parent, "snmpTraps");

  const MibObject& number = *find(r, "ifNumber");
  // The line break and the indentation after "network" in the source come out as one blank.
  EXPECT_EQ(number.description, "The number of network interfaces.");
  EXPECT_EQ(number.access, "read-only");
  EXPECT_EQ(find(r, "ifDescr")->syntax, "DisplayString (SIZE (0..255))");
  EXPECT_EQ(find(r, "ifDescr")->units, "chars");
  EXPECT_EQ(find(r, "ifIndex")->syntax, "Integer32 (1..2147483647)");
  // A clause that is absent stays an empty optional, which is not the same as an empty text.
  EXPECT_FALSE(find(r, "ifXTable")->access.has_value());
  EXPECT_EQ(find(r, "ifName")->access, "read-only");  // MAX-ACCESS wins
  // The AUGMENTS row takes the augmented row's index.
  EXPECT_EQ(find(r, "ifXEntry")->index, std::vector<std::string_view>{"ifIndex"});
  EXPECT_EQ(find(r, "ifEntry")->index, std::vector<std::string_view>{"ifIndex"});
  EXPECT_TRUE(find(r, "ifNumber")->index.empty());

  // Sorted by OID, a table before its row, a row before its columns.
  std::vector<std::string> order;
  for (const MibObject& o : r.objects) order.emplace_back(o.name);
  // The source order is gone: ifMIB comes first in the text but sixth here, because its last piece
  // 31 sorts after the 2 of interfaces and everything below it. linkDown is missing since it has
  // no OID to sort by.
  const std::vector<std::string> want_order = {"ifNumber",     "ifTable",  "ifEntry",  "ifIndex", "ifDescr", "ifMIB",
                                               "ifMIBObjects", "ifXTable", "ifXEntry", "ifName",  "ifGroup"};
  EXPECT_EQ(order, want_order);
}

TEST(ParseMibModules, EarlyEndsAndDrops) {
  // The modules field lists names taken from DEFINITIONS headers; a label used in place of a
  // header does not count as one.
  struct Case {
    const char* name;
    std::vector<MibSource> sources;
    std::vector<std::string> objects;  // names in output order
    std::vector<std::string> modules;
  };
  // The vector owns the source texts and outlives each result that views them. In the IMPORTS case
  // the skip looks for a semicolon and runs to the end of its source, taking the definition of a
  // with it, yet the second source starts afresh and yields b. In the TRAP-TYPE case 3 is not an
  // opening brace, so the definition is given up and the a after it is still found. The last case
  // shows that duplicates are neither merged nor rejected.
  const std::vector<Case> cases = {
      {"no sources", {}, {}, {}},
      {"header only", {{"m", "A-MIB DEFINITIONS ::= BEGIN END"}}, {}, {"A-MIB"}},
      {"label is the module without a header", {{"path/x.txt", "a OBJECT IDENTIFIER ::= { iso 5 }"}}, {"a"}, {}},
      {"imports without semicolon hide the rest, next source is read",
       {{"one", "IMPORTS a FROM B a OBJECT IDENTIFIER ::= { iso 1 }"}, {"two", "b OBJECT IDENTIFIER ::= { iso 2 }"}},
       {"b"},
       {}},
      {"definition without ::= ends the source",
       {{"one", "a OBJECT IDENTIFIER ::= { iso 1 } b OBJECT-TYPE SYNTAX INTEGER"}},
       {"a"},
       {}},
      {"TRAP-TYPE with a bare number is dropped, reading resumes at the number",
       {{"one", "t TRAP-TYPE ENTERPRISE foo ::= 3 a OBJECT IDENTIFIER ::= { iso 1 }"}},
       {"a"},
       {}},
      {"macros in strings, comments and type assignments start nothing",
       {{"one",
         "x \"b OBJECT-TYPE\" -- c OBJECT-TYPE\n"
         "Foo ::= TEXTUAL-CONVENTION SYNTAX INTEGER\n"
         "Bar ::= SEQUENCE { e OBJECT IDENTIFIER, f INTEGER }\n"
         "a OBJECT IDENTIFIER ::= { iso 1 }"}},
       {"a"},
       {}},
      {"the same module twice doubles everything",
       {{"one", "M DEFINITIONS ::= BEGIN a OBJECT IDENTIFIER ::= { iso 1 }"},
        {"two", "M DEFINITIONS ::= BEGIN a OBJECT IDENTIFIER ::= { iso 1 }"}},
       {"a", "a"},
       {"M", "M"}},
  };
  for (const Case& c : cases) {
    const auto r = parse_mib_modules(c.sources);
    std::vector<std::string> names;
    for (const MibObject& o : r.objects) names.emplace_back(o.name);
    // Comparing the full lists catches an object too many as well as one missing or out of order.
    EXPECT_EQ(names, c.objects) << c.name;
    EXPECT_EQ(r.modules, c.modules) << c.name;
  }
  // With no header to name the module, the object carries the label of its source. Indexing the
  // temporary result works because it lives until the end of the statement and the label is a
  // literal.
  EXPECT_EQ(parse({{"path/x.txt", "a OBJECT IDENTIFIER ::= { iso 5 }"}}).objects[0].module, "path/x.txt");
}

// Module text with comments at its line ends reads the same whatever ends
// its lines: line feeds, CR LF, or carriage returns alone.
TEST(ParseMibModules, EveryKindOfLineEndEndsAComment) {
  const std::string text =
      "CR-MIB DEFINITIONS ::= BEGIN -- header\n"
      "-- a line of its own\n"
      "crRoot OBJECT IDENTIFIER ::= { enterprises 99 } -- after the value\n"
      "crLeaf OBJECT-TYPE -- after the macro\n"
      "    SYNTAX Integer32 -- after the syntax\n"
      "    ::= { crRoot 1 }\n"
      "END\n";
  // In the third round the text holds no line feed at all, so a carriage return alone has to end
  // each comment.
  for (const char* line_end : {"\n", "\r\n", "\r"}) {
    // Declared ahead of r in the loop body, since the objects of r view this string.
    std::string converted;
    for (char c : text) converted += c == '\n' ? std::string(line_end) : std::string(1, c);
    const auto r = parse({{"cr.txt", converted}});
    std::vector<std::string> got;
    for (const MibObject& o : r.objects) {
      // The dash stands for a missing SYNTAX, so crRoot, a plain OBJECT IDENTIFIER, can be told
      // from an object whose syntax text is empty.
      got.push_back(std::string(o.name).append(" ").append(o.oid).append(" ").append(o.syntax.value_or("-")));
    }
    // enterprises is 1.3.6.1.4.1, so crRoot gets 99 after it and crLeaf a further 1. PrintToString
    // shows the line end escaped in a failure message, where it would otherwise be invisible.
    EXPECT_EQ(got, (std::vector<std::string>{"crRoot 1.3.6.1.4.1.99 -", "crLeaf 1.3.6.1.4.1.99.1 Integer32"}))
        << ::testing::PrintToString(line_end);
    EXPECT_EQ(r.modules, std::vector<std::string>{"CR-MIB"});
  }
}

TEST(ReadOidValue, Table) {
  struct Case {
    const char* value;
    std::optional<std::string> parent;
    std::vector<std::uint32_t> sub_ids;
  };
  // A bare name in first place becomes the parent, and so does iso(1), whose own 1 is then left
  // out of sub_ids: org(3) to private(4) and the last 1 give 3, 6, 1, 4, 1. foo(5) counts by its
  // number instead and leaves no parent. A number too large for 32 bits becomes 0 when it stands
  // bare, but its piece is dropped when it stands in brackets. In ", first 7" the name is not the
  // first token, so it is no parent either.
  const Case cases[] = {
      {"ifEntry 3", "ifEntry", {3}},
      {"iso(1) org(3) dod(6) internet(1) private(4) 1", "iso", {3, 6, 1, 4, 1}},
      {"1 3 6 1", std::nullopt, {1, 3, 6, 1}},
      {"foo(5) 2", std::nullopt, {5, 2}},
      {"0 0", std::nullopt, {0, 0}},
      {"ifEntry 99999999999", "ifEntry", {0}},
      {"a(x) 4", std::nullopt, {4}},
      {"iso(99999999999) 3", std::nullopt, {3}},
      {"enterprises 9", "enterprises", {9}},
      {", first 7", std::nullopt, {7}},
  };
  for (const Case& c : cases) {
    const auto tokens = tokenize_mib(c.value);
    // Both outputs are made anew for each case, so nothing from the case before can show up in the
    // comparison.
    std::optional<std::string_view> parent;
    std::vector<std::uint32_t> ids;
    read_oid_value(tokens, parent, ids);
    // An empty optional equals just another empty optional, so "no parent" can't pass for a parent
    // with an empty name.
    EXPECT_EQ(parent, c.parent) << c.value;
    EXPECT_EQ(ids, c.sub_ids) << c.value;
  }
}

TEST(JoinSyntaxTokens, Spacing) {
  struct Case {
    const char* clause;
    const char* text;
  };
  // The text is rebuilt from tokens, so the blanks follow rules and not the source. Braces have a
  // blank on their inner sides, round brackets and the two dots have none, and a comma has one
  // after it. A label such as up keeps its bracket close, while SIZE and Integer32 have a blank
  // before theirs. A string gets its quotes back.
  const Case cases[] = {
      {"OCTET STRING (SIZE (0..255))", "OCTET STRING (SIZE (0..255))"},
      {"INTEGER { up(1), down(2) }", "INTEGER { up(1), down(2) }"},
      {"SEQUENCE OF IfEntry", "SEQUENCE OF IfEntry"},
      {"Integer32 (1..10 | 20)", "Integer32 (1..10 | 20)"},
      {"Integer32 (-2147483648..2147483647)", "Integer32 (2147483648..2147483647)"},
      {"\"quoted\" x", "\"quoted\" x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_syntax_tokens(tokenize_mib(c.clause)), c.text) << c.clause;
  }
}

TEST(ClauseTokens, DepthAndKeywords) {
  // Kept in a variable because the clauses found below are looked up in these tokens. UNITS is put
  // last on purpose, to give a keyword with nothing after it.
  const auto body = tokenize_mib(
      "SYNTAX INTEGER { up(1) } MAX-ACCESS read-only DESCRIPTION \"d\" INDEX { IMPLIED ifName, ifIndex } UNITS");
  EXPECT_EQ(join_syntax_tokens(*testing::clause_tokens(body, "SYNTAX")), "INTEGER { up(1) }");
  // A keyword with no tokens after it gives a clause of size 0, whereas REFERENCE, which does not
  // occur, gives no clause at all.
  EXPECT_EQ(testing::clause_tokens(body, "UNITS")->size(), 0u);  // last token: present and empty
  EXPECT_FALSE(testing::clause_tokens(body, "REFERENCE").has_value());
  const std::vector<MibSource> src = {
      {"m",
       "t OBJECT-TYPE SYNTAX Foo UNITS seconds INDEX { IMPLIED ifName, ifIndex } ::= { iso 1 }\n"
       "u OBJECT-TYPE SYNTAX Bar DESCRIPTION \"a \"\"b\"\" c\" ::= { iso 2 }"}};
  const auto r = parse_mib_modules(src);
  EXPECT_FALSE(r.objects[0].units.has_value());  // a word, not a string
  EXPECT_EQ(r.objects[0].index, (std::vector<std::string_view>{"ifName", "ifIndex"}));
  // INDEX is enough to make a row: the parent here is iso, not a table, and Foo is no SEQUENCE OF.
  EXPECT_EQ(r.objects[0].kind, MibObjectKind::row);
  // The doubled quotes cut the text into three strings, "a ", "b" and " c". The description takes
  // the first one, and folding drops its trailing blank.
  EXPECT_EQ(r.objects[1].description, "a");  // two adjacent quotes end the string
}

// All clauses of a body come from one pass; each must be the clause that
// testing::clause_tokens finds for its keyword alone.
TEST(ReadMibClauses, EachClauseAsFoundAlone) {
  using Words = std::vector<std::string_view>;
  struct Case {
    const char* name;
    const char* body;
    std::optional<std::string> syntax;
    std::optional<std::string_view> access;
    std::optional<std::string_view> units;
    std::optional<std::string_view> description;
    Words index;
    std::optional<std::string_view> augments;
  };
  // Clauses may overlap: in SYNTAX UNITS "u" STATUS x, UNITS is the first token after SYNTAX and
  // can't end it, so the syntax is UNITS "u", yet UNITS opens its own clause and gives u. With
  // SYNTAX ) A STATUS current the bracket takes the depth to -1, so STATUS is not at depth 0 and
  // the clause runs to the end. MAX-ACCESS is preferred by its presence and not by its value:
  // followed by a string or a closing brace it yields nothing, and ACCESS is still passed over.
  const Case cases[] = {
      {"every clause",
       "SYNTAX Integer32 MAX-ACCESS read-only UNITS \"s\" DESCRIPTION \"d\" INDEX { a, b }",
       "Integer32",
       "read-only",
       "s",
       "d",
       {"a", "b"},
       std::nullopt},
      {"none", "STATUS current", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt},
      {"keywords inside a string end nothing",
       "DESCRIPTION \"SYNTAX UNITS x\" SYNTAX Foo",
       "Foo",
       std::nullopt,
       std::nullopt,
       "SYNTAX UNITS x",
       {},
       std::nullopt},
      {"a second SYNTAX ends the first",
       "SYNTAX A SYNTAX B",
       "A",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {},
       std::nullopt},
      {"keywords inside brackets end nothing",
       "SYNTAX INTEGER { STATUS(1) } ACCESS read-only",
       "INTEGER { STATUS (1) }",
       "read-only",
       std::nullopt,
       std::nullopt,
       {},
       std::nullopt},
      {"the first token is never a keyword",
       "SYNTAX UNITS \"u\" STATUS x",
       "UNITS \"u\"",
       std::nullopt,
       "u",
       std::nullopt,
       {},
       std::nullopt},
      {"a clause opened below depth 0 runs on",
       "SYNTAX ) A STATUS current",
       ") A STATUS current",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {},
       std::nullopt},
      {"a keyword back at the clause's depth ends it",
       "SYNTAX X ( y ) ACCESS read-only",
       "X (y)",
       "read-only",
       std::nullopt,
       std::nullopt,
       {},
       std::nullopt},
      {"MAX-ACCESS that yields nothing hides ACCESS",
       "ACCESS read-only MAX-ACCESS \"x\"",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {},
       std::nullopt},
      {"MAX-ACCESS inside brackets still counts",
       "INDEX { MAX-ACCESS } ACCESS read-only",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {"MAX-ACCESS"},
       std::nullopt},
      {"a keyword at the end is an empty clause",
       "SYNTAX A UNITS",
       "A",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {},
       std::nullopt},
      {"IMPLIED is no index or augments word",
       "INDEX { IMPLIED a } AUGMENTS { IMPLIED b, c }",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {"a"},
       "b"},
      {"AUGMENTS of IMPLIED alone is empty",
       "AUGMENTS { IMPLIED }",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {},
       std::nullopt},
  };
  for (const Case& c : cases) {
    const auto body = tokenize_mib(c.body);
    const MibClauses got = read_mib_clauses(body);
    EXPECT_EQ(got.syntax, c.syntax) << c.name;
    EXPECT_EQ(got.access, c.access) << c.name;
    EXPECT_EQ(got.units, c.units) << c.name;
    EXPECT_EQ(got.description, c.description) << c.name;
    EXPECT_EQ(got.index, c.index) << c.name;
    EXPECT_EQ(got.augments, c.augments) << c.name;
    // The syntax is checked twice, against the table and against the clause looked up alone. The
    // other clauses are held against the table.
    const auto syntax = testing::clause_tokens(body, "SYNTAX");
    EXPECT_EQ(got.syntax, syntax ? std::optional(join_syntax_tokens(*syntax)) : std::nullopt) << c.name;
  }
}

TEST(ParseMibModules, DescriptionsFoldWhiteSpace) {
  struct Case {
    const char* name;
    const char* text;
    const char* description;
  };
  // The cases around eight bytes aim at the border of a block copy. "abcdefg " ends in a blank
  // that is copied with its block, so a line break after it must not add a second one, and the end
  // of the text has to take it off again. The control character case is written as two literals
  // because a hex escape takes in every hex digit that follows: \x01 directly before "defgh" would
  // swallow d, e and f.
  const Case cases[] = {
      {"indented lines", "  one\n\t  two\r\n three  ", "one two three"},
      {"only white space", " \n\t ", ""},
      {"empty", "", ""},
      {"Unicode white space", "a\u00a0\u3000b\u2028", "a b"},
      {"non-ASCII letters stay", "\u00e9t\u00e9  \u00e0", "\u00e9t\u00e9 \u00e0"},
      {"other control characters stay", "a\x01 \x7f", "a\x01 \x7f"},
      // Eight bytes of words and single blanks are copied whole.
      {"long lines", "abcdefg hijklmn  opq\n                    rst uvwxyz0123456789 ",
       "abcdefg hijklmn opq rst uvwxyz0123456789"},
      {"eight bytes ending in a blank, then a line break", "abcdefg \nhijklmno", "abcdefg hijklmno"},
      {"eight bytes ending in a blank, then a word", "abcdefg hijklmno", "abcdefg hijklmno"},
      {"eight bytes ending in a blank, then the end", "abcdefg ", "abcdefg"},
      {"eight bytes ending in a blank, then Unicode white space", "abcdefg \u00a0h", "abcdefg h"},
      {"eight bytes ending in a blank, then a non-ASCII letter", "abcdefg \u00e9", "abcdefg \u00e9"},
      {"indentation before the first word", "                abcdefghij", "abcdefghij"},
      {"a control character inside eight bytes",
       "abc\x01"
       "defgh ijk",
       "abc\x01"
       "defgh ijk"},
  };
  for (const Case& c : cases) {
    // The text is put between quotes as it is, so a case must not contain a quote, which would end
    // the string early.
    const std::vector<MibSource> src = {
        {"m", std::string("d OBJECT-TYPE DESCRIPTION \"") + c.text + "\" ::= { iso 1 }"}};
    const auto r = parse_mib_modules(src);
    ASSERT_EQ(r.objects.size(), 1u) << c.name;
    EXPECT_EQ(r.objects[0].description, c.description) << c.name;
  }
}

TEST(CompareMibObjects, OidPiecesAsNumbersThenNames) {
  // Gives 3001 pieces in 6001 bytes, so the first difference lies far beyond what a comparison of
  // the opening bytes can settle.
  const std::string long_prefix = [] {
    std::string oid = "1";
    for (int i = 0; i < 3000; ++i) oid += ".1";
    return oid;
  }();
  // Many pairs are chosen so that comparing texts would go wrong: 1.3.16 sorts before 1.3.6 as
  // text, but 16 is more than 6. 18446744073709551615 is the largest 64-bit value and still
  // counts, while the piece of twenty nines does not fit and is left out, so that
  // 1.99999999999999999999.2 ties with 1.2 and the names decide.
  const struct {
    const char* name;
    std::string a_oid;
    std::string b_oid;
    int order;  // -1: a first, 1: b first, 0: by name (a before b)
  } cases[] = {
      {"numbers not texts", "1.3.6.1.2.1.2", "1.3.6.1.2.1.10", -1},
      {"prefix first", "1.3.6.1.2.1", "1.3.6.1.2.1.2", -1},
      {"byte prefix inside a piece", "1.3", "1.31", -1},
      {"dot against digit", "1.3.5", "1.35", -1},
      {"shorter piece is smaller", "1.9.1", "1.10", -1},
      {"leading zero reads as the number", "1.03", "1.3", 0},
      {"non-number piece left out", "1.x.3", "1.3", 0},
      {"empty pieces left out", "1..3.", "1.3", 0},
      {"overflowing piece left out", "1.99999999999999999999.2", "1.2", 0},
      {"empty oid before any", "", "0", -1},
      {"same oid", "1.3.6", "1.3.6", 0},
      {"differ past sixteen equal bytes", "1.3.6.1.4.1.99999.1", "1.3.6.1.4.1.99998.2", 1},
      {"differ inside the first eight bytes", "1.3.16.1.4.1.2", "1.3.6.1.4.1.2", 1},
      {"largest piece", "1.18446744073709551615", "1.18446744073709551614", 1},
      {"long shared prefix, later piece decides", long_prefix + ".2", long_prefix + ".10", -1},
      {"long shared prefix, prefix first", long_prefix, long_prefix + ".1", -1},
      {"long shared prefix, differ by digits", long_prefix + ".19", long_prefix + ".2", 1},
  };
  for (const auto& c : cases) {
    MibObject a;
    a.name = "a";
    a.oid = c.a_oid;
    MibObject b;
    b.name = "b";
    b.oid = c.b_oid;
    // A tie counts as a first, because the names a and b then settle the order.
    const bool a_first = c.order <= 0;
    EXPECT_EQ(compare_mib_objects(a, b), a_first) << c.name;
    // The swapped call has to give the opposite answer. A comparator that said true both ways
    // would break the strict order that std::stable_sort requires.
    EXPECT_EQ(compare_mib_objects(b, a), !a_first) << c.name;
  }
}

TEST(CompareMibObjects, SortOrdersByOidThenName) {
  // b is placed before a under the same OID, so a stable sort that looked at OIDs alone would
  // leave them in the wrong order.
  std::vector<MibObject> objects(4);
  objects[0].oid = "1.3.6.1.2.1.10";
  objects[1].oid = "1.3.6.1.2.1.2";
  objects[2].oid = "1.3.6.1.2.1";
  objects[2].name = "b";
  objects[3].oid = "1.3.6.1.2.1";
  objects[3].name = "a";
  std::stable_sort(objects.begin(), objects.end(), compare_mib_objects);
  EXPECT_EQ(objects[0].name, "a");
  EXPECT_EQ(objects[1].name, "b");
  // The last two objects have no name and are told apart by OID; 2 comes before 10 because the
  // pieces compare as numbers.
  EXPECT_EQ(objects[2].oid, "1.3.6.1.2.1.2");
  EXPECT_EQ(objects[3].oid, "1.3.6.1.2.1.10");
}

}  // namespace
}  // namespace wick
