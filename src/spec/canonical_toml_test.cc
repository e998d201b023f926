/*
 * Runs spec documents through the whole round trip and compares the written text byte for byte.
 * `canonical` reads the TOML source into a JSON value, collects the comments from the same source,
 * and hands both to write_canonical_spec. The tests take the layout rules in turn: key order,
 * which headers appear, which tables stay on one line, and where comments land. The last test
 * feeds the output back in and expects no change. The tests share only constants and helpers, so
 * their order does not matter.
 */
#include "spec/canonical_toml.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/toml_reader.h"

namespace wick {
namespace {

// A source that does not read fails the expectation, and the error text is fetched only then. The
// empty object returned in its place lets the test run on to its comparison without dereferencing
// a failed result.
Json parse(const std::string& text) {
  auto value = read_spec_toml(text);
  EXPECT_TRUE(value.ok()) << value.error().to_string();
  return value.ok() ? *value : Json::object();
}

// The same text is used twice because the JSON value carries no comments; they have to be
// collected separately and matched by key path.
std::string canonical(SpecKind kind, const std::string& text) {
  return write_canonical_spec(parse(text), kind, collect_source_comments(text));
}

// Already in canonical form, so the tests can put it in front of both the source and the expected
// text. It stops right after the last metadata line: expected texts add the blank line before the
// next header themselves. Its kind is Layer, so tests of other kinds spell out their own head.
constexpr const char* kHead =
    "apiVersion = \"v1\"\n"
    "kind = \"Layer\"\n"
    "\n"
    "[metadata]\n"
    "name = \"a\"\n";

// Nearly every table in the source has its keys out of order, so the output shows the fixed order
// of each level rather than the order of the source. `labels` has no such fixed order and is
// sorted by key: z, a, m, b, c becomes a, b, c, m, z. It also stays on one line with five entries,
// so the limit of four entries for small tables does not apply to it. No header is written for
// `inputs.mem` itself, since its only entry, `options`, has a header of its own.
TEST(WriteCanonicalSpec, LayerLayout) {
  const char* source =
      "kind = \"Layer\"\n"
      "apiVersion = \"v1\"\n"
      "[metadata]\n"
      "labels = { z = \"1\", a = \"2\", m = \"3\", b = \"4\", c = \"5\" }\n"
      "description = \"d\"\n"
      "owner = \"team\"\n"
      "name = \"edge\"\n"
      "[spec]\n"
      "selector = { matchLabels = { env = \"prod\" } }\n"
      "agentKind = \"telegraf\"\n"
      "precedence = -5\n"
      "[spec.instances.\"inputs.cpu\"]\n"
      "ensure = \"absent\"\n"
      "[spec.instances.\"inputs.mem\".options]\n"
      "fieldpass = [\"a\", \"b\"]\n";
  // Quotes around `inputs.cpu` must survive in the header; without them the dot would split the
  // name into two keys and the text would read back as a different document.
  EXPECT_EQ(canonical(SpecKind::Layer, source),
            "apiVersion = \"v1\"\n"
            "kind = \"Layer\"\n"
            "\n"
            "[metadata]\n"
            "name = \"edge\"\n"
            "owner = \"team\"\n"
            "description = \"d\"\n"
            "labels = { a = \"2\", b = \"4\", c = \"5\", m = \"3\", z = \"1\" }\n"
            "\n"
            "[spec]\n"
            "precedence = -5\n"
            "agentKind = \"telegraf\"\n"
            "selector = { matchLabels = { env = \"prod\" } }\n"
            "\n"
            "[spec.instances.\"inputs.cpu\"]\n"
            "ensure = \"absent\"\n"
            "\n"
            "[spec.instances.\"inputs.mem\".options]\n"
            "fieldpass = [\"a\", \"b\"]\n");
}

// A table's header is written if the table has key lines of its own or is empty, and left out if
// all its entries move to deeper headers. An empty `[spec]` needs the line, as nothing else would
// show that the key exists. In the last case `[spec.instances]` and `[spec.instances.x]` both
// vanish, so `# a` and `# b` stack up above `[spec.instances.x.options]`, while `# c` moves to
// `deep`, which has become an inline value there.
TEST(WriteCanonicalSpec, SpecHeaderLine) {
  const struct {
    const char* name;
    std::string source;
    std::string expected;
  } cases[] = {
      {"empty_spec_keeps_its_header", std::string(kHead) + "[spec]\n", std::string(kHead) + "\n[spec]\n"},
      {"every_entry_deferred", std::string(kHead) + "[spec.instances.x]\nraw = \"r\"\n",
       std::string(kHead) + "\n[spec.instances.x]\nraw = \"r\"\n"},
      // The comments of a left-out header go above the first header written
      // inside it, where reading the text again finds them.
      {"comments_of_a_left_out_header_stay",
       std::string(kHead) + "# about spec\n[spec]\n# about x\n[spec.instances.x]\nraw = \"r\"\n",
       std::string(kHead) + "\n# about spec\n# about x\n[spec.instances.x]\nraw = \"r\"\n"},
      {"nested_section_without_header",
       std::string(kHead) + "[spec]\nprecedence = 1\n# about uses\nuses.u.template = \"t\"\n",
       std::string(kHead) + "\n[spec]\nprecedence = 1\n\n# about uses\n[spec.uses.u]\ntemplate = \"t\"\n"},
      {"left_out_headers_nested",
       std::string(kHead) + "[spec]\nprecedence = 1\n# a\n[spec.instances]\n# b\n[spec.instances.x]\n# c\n"
                            "[spec.instances.x.options.deep]\nk = 1\n",
       std::string(kHead) +
           "\n[spec]\nprecedence = 1\n\n# a\n# b\n[spec.instances.x.options]\n# c\ndeep = { k = 1 }\n"},
  };
  // The case name is printed on a mismatch, since all cases share this one expectation.
  for (const auto& c : cases) EXPECT_EQ(canonical(SpecKind::Layer, c.source), c.expected) << c.name;
}

// A `with` table of one string member whose inline text is `bytes` long.
std::string with_of_bytes(std::size_t bytes) { return "{ a = \"" + std::string(bytes - 10, 'x') + "\" }"; }

// The fixed part of the helper's text, `{ a = "` and `" }`, is 7 + 3 = 10 bytes, so 80 bytes means
// 70 letters and 81 means 71. The pairs at80/at81 and four/five stand on either side of the two
// limits; both limits are inclusive.
TEST(WriteCanonicalSpec, SmallTablesGoInlineUpTo80BytesAnd4Entries) {
  // `five` is far below 80 bytes and fails on its entry count alone. `nested` is short and has
  // only three entries, yet it still gets a header, because its members include tables.
  std::string source = std::string(kHead) + "[spec.uses.at80]\nwith = " + with_of_bytes(80) +
                       "\n"
                       "[spec.uses.at81]\nwith = " +
                       with_of_bytes(81) +
                       "\n"
                       "[spec.uses.five]\nwith = { a = 1, b = 2, c = 3, d = 4, e = 5 }\n"
                       "[spec.uses.four]\nwith = { a = 1, b = 2, c = 3, d = 4 }\n"
                       "[spec.uses.nested]\nwith = { a = 1, sub = { x = 1 }, list = [{ y = 1 }] }\n";
  std::string x70(70, 'x');
  // In `nested`, the small table `sub` returns to one line below the new header, but `list`, an
  // array of tables, becomes `[[...]]` items. It has to come after `a` and `sub`: in TOML a key
  // line after a header belongs to that header's table.
  EXPECT_EQ(canonical(SpecKind::Layer, source), std::string(kHead) +
                                                    "\n[spec.uses.at80]\n"
                                                    "with = { a = \"" +
                                                    x70 +
                                                    "\" }\n"
                                                    "\n[spec.uses.at81.with]\n"
                                                    "a = \"" +
                                                    x70 +
                                                    "x\"\n"
                                                    "\n[spec.uses.five.with]\n"
                                                    "a = 1\nb = 2\nc = 3\nd = 4\ne = 5\n"
                                                    "\n[spec.uses.four]\n"
                                                    "with = { a = 1, b = 2, c = 3, d = 4 }\n"
                                                    "\n[spec.uses.nested.with]\n"
                                                    "a = 1\n"
                                                    "sub = { x = 1 }\n"
                                                    "\n[[spec.uses.nested.with.list]]\n"
                                                    "y = 1\n");
}

// Being small is not enough to go inline. `tags` and `small` have one entry each and still get
// headers, while `alertLabels` stays on its line, so the key decides.
TEST(WriteCanonicalSpec, UseKeysInTheirOrderAndSmallTablesOnlyBelowTheFlaggedKeys) {
  std::string source = std::string(kHead) +
                       "[spec.uses.u]\nnotes = \"n\"\ntags = { b = \"1\" }\n"
                       "alertLabels = { x = \"y\" }\ntemplate = \"t\"\n"
                       "[spec.useDefaults]\ntags = { a = \"1\" }\n"
                       "[spec.other]\nsmall = { a = 1 }\n";
  // The order here is not plain byte order: `other` would sort before both `useDefaults` and
  // `uses` but is written after them. Inside `u`, `template` moves from last to first, and `tags`
  // follows `notes` because sections come after key lines.
  EXPECT_EQ(canonical(SpecKind::Layer, source), std::string(kHead) +
                                                    "\n[spec.useDefaults.tags]\n"
                                                    "a = \"1\"\n"
                                                    "\n[spec.uses.u]\n"
                                                    "template = \"t\"\n"
                                                    "alertLabels = { x = \"y\" }\n"
                                                    "notes = \"n\"\n"
                                                    "\n[spec.uses.u.tags]\n"
                                                    "b = \"1\"\n"
                                                    "\n[spec.other.small]\n"
                                                    "a = 1\n");
}

TEST(WriteCanonicalSpec, TemplateParametersOnOneLineUpTo120Bytes) {
  // In byte order the parameter reads { description = "...", type = "string" }.
  auto param = [](std::size_t bytes) {
    // The fixed text around the letters is 37 bytes, so 120 bytes leaves 83 letters and 121 leaves
    // 84, the counts used in the expected text.
    return "{ type = \"string\", description = \"" + std::string(bytes - 37, 'd') + "\" }";
  };
  std::string source =
      "apiVersion = \"v1\"\nkind = \"Template\"\n[metadata]\nname = \"a\"\n[spec]\n"
      "agentKind = \"telegraf\"\n"
      "params.at120 = " +
      param(120) +
      "\n"
      "params.at121 = " +
      param(121) +
      "\n"
      "params.ref = { type = \"string\", default = { param = \"x\" } }\n";
  // `type` leads on the one-line form, but under a header the same two keys go back to byte order,
  // `description` first. `[spec.params]` is written only because `at120` is a key line of it; the
  // other two parameters have headers of their own.
  EXPECT_EQ(canonical(SpecKind::Template, source),
            "apiVersion = \"v1\"\nkind = \"Template\"\n\n[metadata]\nname = \"a\"\n"
            "\n[spec]\nagentKind = \"telegraf\"\n"
            "\n[spec.params]\n"
            "at120 = { type = \"string\", description = \"" +
                std::string(83, 'd') +
                "\" }\n"
                "\n[spec.params.at121]\n"
                "description = \"" +
                std::string(84, 'd') +
                "\"\n"
                "type = \"string\"\n"
                // A reference fails the one-line rule, and outside the small
                // tables only secret and target references stay inline.
                "\n[spec.params.ref]\n"
                "type = \"string\"\n"
                "\n[spec.params.ref.default]\n"
                "param = \"x\"\n");
}

// Whether an array of tables is written inline or as `[[...]]` items depends on its key and on
// what its items hold. `ports` and `env` are split into items with `name` first, whereas
// `tolerations`, `matchExpressions` and the references in `params` stay on one line.
TEST(WriteCanonicalSpec, ArraysOfTablesAndReferenceTables) {
  std::string source =
      "apiVersion = \"v1\"\nkind = \"Workload\"\n[metadata]\nname = \"w\"\n[spec]\n"
      "ports = [{ port = 80, name = \"http\" }, { port = 81, name = \"b\" }]\n"
      "env = [{ name = \"A\", valueFrom = { secretRef = \"s\" } }, { name = \"B\" }]\n"
      "labels = { a = \"1\" }\n"
      "tolerations = [{ effect = \"x\" }, { label = \"l\" }]\n"
      "x.matchExpressions = [{ key = \"k\", operator = \"Exists\" }]\n"
      "y.params = [{ param = \"p\" }, { each = true, z = 1 }]\n";
  // `labels` and `tolerations` move ahead of `ports`, although the source has them later. After
  // `[[spec.ports]]` they would be read as members of the last port. `valueFrom` stays inline
  // inside its item because it holds a secret reference.
  EXPECT_EQ(canonical(SpecKind::Workload, source),
            "apiVersion = \"v1\"\nkind = \"Workload\"\n\n[metadata]\nname = \"w\"\n"
            "\n[spec]\n"
            "labels = { a = \"1\" }\n"
            "tolerations = [{ effect = \"x\" }, { label = \"l\" }]\n"
            "\n[[spec.ports]]\nname = \"http\"\nport = 80\n"
            "\n[[spec.ports]]\nname = \"b\"\nport = 81\n"
            "\n[[spec.env]]\nname = \"A\"\nvalueFrom = { secretRef = \"s\" }\n"
            "\n[[spec.env]]\nname = \"B\"\n"
            "\n[spec.x]\n"
            "matchExpressions = [{ key = \"k\", operator = \"Exists\" }]\n"
            "\n[spec.y]\n"
            "params = [{ param = \"p\" }, { each = true, z = 1 }]\n");
}

// Items of an array have no names, so their comments are tied to the position: `# second stage`
// belongs to index 1 and must not show up at the first stage. `# the last` follows its `name` line
// when that line moves to the top of the item.
TEST(WriteCanonicalSpec, RolloutStagesWithCommentsByIndex) {
  std::string source =
      "apiVersion = \"v1\"\nkind = \"RolloutPolicy\"\n[metadata]\nname = \"r\"\n"
      "[[spec.stages]]\nbakeTime = \"1h\"\nname = \"canary\"\n"
      "# second stage\n"
      "[[spec.stages]]\nbakeTime = \"2h\"\nselector = { matchLabels = { a = \"b\" } }\n"
      "name = \"all\"  # the last\n"
      "[[spec.stages.windows]]\nfrom = \"a\"\n";
  // `[[spec.stages.windows]]` attaches to the most recent `[[spec.stages]]`, so it has to be
  // written before another stage would start. There is no `[spec]` line, as `stages` is the only
  // entry.
  EXPECT_EQ(canonical(SpecKind::RolloutPolicy, source),
            "apiVersion = \"v1\"\nkind = \"RolloutPolicy\"\n\n[metadata]\nname = \"r\"\n"
            "\n[[spec.stages]]\nname = \"canary\"\nbakeTime = \"1h\"\n"
            "\n# second stage\n"
            "[[spec.stages]]\nname = \"all\"  # the last\n"
            "selector = { matchLabels = { a = \"b\" } }\nbakeTime = \"2h\"\n"
            "\n[[spec.stages.windows]]\nfrom = \"a\"\n");
}

// A comment is kept when its key or header still has a line to stand at. The spacing is made
// uniform: two spaces before a comment on the same line, no indentation, and no blank lines
// between comments above one item. The comment above `[metadata.labels]` survives at the inline
// `labels` line, but the one above `x` has no line left.
TEST(WriteCanonicalSpec, CommentsComeBackBesideTheirItems) {
  std::string source =
      "# top\n"
      "apiVersion = \"v1\"   # version\n"
      "kind = \"Layer\"\n"
      "# above metadata\n"
      "[metadata]  # lost: after a header\n"
      "\n"
      "  # above name\n"
      "\n"
      "  # and another\n"
      "name = \"a\"\n"
      "# above the labels header\n"
      "[metadata.labels]\n"
      "# lost: its key is written inline\n"
      "x = \"1\"\n"
      "[spec]\n"
      "script = \"\"\"\nline 1\nline 2\n\"\"\"  # after a multi-line string\n"
      "# lost: an inline array written back as items\n"
      "ports = [{ port = 1 }]  # lost too\n"
      "# closing\n";
  // The script has line feeds and nothing that rules out a literal string, so it comes back
  // between triple single quotes. Its comment follows the closing quotes. `# closing` belongs to
  // no key and stays at the end, after a blank line.
  EXPECT_EQ(canonical(SpecKind::Layer, source),
            "# top\n"
            "apiVersion = \"v1\"  # version\n"
            "kind = \"Layer\"\n"
            "\n"
            "# above metadata\n"
            "[metadata]\n"
            "# above name\n"
            "# and another\n"
            "name = \"a\"\n"
            "# above the labels header\n"
            "labels = { x = \"1\" }\n"
            "\n"
            "[spec]\n"
            "script = '''\nline 1\nline 2\n'''  # after a multi-line string\n"
            "\n"
            "[[spec.ports]]\n"
            "port = 1\n"
            "\n"
            "# closing\n");
}

// The comments are collected from the source before the edit, so they still include two for
// `owner`. Both must disappear with the key instead of sliding to a neighbour.
TEST(WriteCanonicalSpec, CommentsOfKeysLeftOutAreNotWritten) {
  std::string source = std::string(kHead) + "# about owner\nowner = \"\"  # same line\n[spec]\n";
  Json document = parse(source);
  document["metadata"].erase("owner");
  EXPECT_EQ(write_canonical_spec(document, SpecKind::Layer, collect_source_comments(source)),
            std::string(kHead) + "\n[spec]\n");
}

// If a second pass changed anything, writing an already canonical file would alter it again.
// Sources with inline tables and dotted keys take a different shape in the first pass, and the
// later ones put comments above headers that are dropped, so the moved comments must be found
// again at their new place.
TEST(WriteCanonicalSpec, CanonicalTwiceEqualsCanonicalOnce) {
  const std::pair<SpecKind, std::string> sources[] = {
      {SpecKind::Layer,
       "kind = \"Layer\"\napiVersion = \"v1\"\nmetadata = { name = \"a\", owner = \"t\" }\n"
       "spec.precedence = 1\nspec.uses.u = { template = \"t\", with = { a = [1, 2], b = { c = 1 } } }\n"
       "spec.instances.\"a.b\" = { options = { x = { y = { z = 1 } } }, merge = { \"x.y\" = \"append\" } }\n"},
      {SpecKind::RolloutPolicy,
       "apiVersion = \"v1\"\nkind = \"RolloutPolicy\"\n[metadata]\nname = \"r\"\n"
       "[spec]\nstages = [{ name = \"a\", windows = [{ from = \"x\" }] }, { name = \"b\" }]\n"},
      {SpecKind::Template,
       "apiVersion = \"v1\"\nkind = \"Template\"\n[metadata]\nname = \"t\"\n[spec.params.p]\n"
       "type = \"list\"\ndefault = [{ a = 1 }]\n[spec.alerts.high]\nfor = \"5m\"\nexpr = \"up\"\n"},
      // Comments above headers that the canonical text leaves out.
      {SpecKind::Layer,
       "apiVersion = \"v1\"\nkind = \"Layer\"\n[metadata]\nname = \"l\"\nowner = \"ops\"\n"
       "[spec]\nprecedence = 10\nagentKind = \"telegraf\"\nselector = {}\n"
       "# cpu input\n[spec.instances.\"inputs.cpu\"]\noptions = { percpu = true }\n"},
      {SpecKind::Layer,
       "apiVersion = \"v1\"\nkind = \"Layer\"\n[metadata]\nname = \"a\"\n# about spec\n[spec]\n# about x\n"
       "[spec.instances.x]\nraw = \"r\"\n# last\n"},
      {SpecKind::Layer,
       "apiVersion = \"v1\"\nkind = \"Layer\"\n[metadata]\nname = \"a\"\n[spec]\nprecedence = 1\n# a\n"
       "[spec.instances]\n# b\n[spec.instances.x]\n# c\n[[spec.instances.x.options.list]]\nk = 1\n"},
  };
  for (const auto& [kind, source] : sources) {
    // The first output also has to be valid TOML: it goes through `parse` again, which fails the
    // test if it does not read.
    std::string once = canonical(kind, source);
    EXPECT_EQ(canonical(kind, once), once) << once;
  }
}

}  // namespace
}  // namespace wick
