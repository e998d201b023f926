/*
 * Exercises the way from an importer's parts to a checked TOML layer. render_imported_file is
 * tried alone first; the later tests go through build_imported_layer, or through its wrapper where
 * the error text matters, and mostly read the written text back with read_toml_input to compare
 * documents rather than formatting. parts_with supplies the name, path and source that the
 * expected notes and errors begin with. The last two tests cover how TOML syntax errors are placed
 * by line and column.
 */
#include "importers/imported_layer.h"

#include <limits>

#include <gtest/gtest.h>

#include "core/json.h"
#include "importers/toml_form.h"

namespace wick {
namespace {

TEST(RenderImportedFile, DropsNullsAndKeepsSingleNullMemberItemsAsEmptyTables) {
  struct Case {
    const char* name;
    const char* in;
    const char* want;
  };
  // In the array case the first item has one member, a null, so p stays as an empty table. The
  // bare null is dropped, and the third item has two members, so x is simply left out and y stays.
  // The same {"p":null} outside an array comes out as {}.
  const Case cases[] = {
      {"nested member", R"({"a":{"b":null}})", R"({"a":{}})"},
      {"array items", R"([{"p":null},null,{"x":null,"y":1}])", R"([{"p":{}},{"y":1}])"},
      {"single-member rule is for array items only", R"({"p":null})", R"({})"},
      {"deep arrays", R"({"a":[[null,1],[{"q":null}]]})", R"({"a":[[1],[{"q":{}}]]})"},
      {"scalars pass", R"("x")", R"("x")"},
  };
  // Not a spec file: the rendered text is the plain TOML of the document.
  for (const auto& c : cases) {
    std::vector<std::string> notes;
    // The root of a TOML document is a table, so each case is put under the key v; that lets
    // arrays and plain strings be tried as well.
    auto rendered = render_imported_file("x.toml", Json{{"v", Json::parse(c.in)}}, notes);
    ASSERT_TRUE(rendered.ok()) << c.name;
    // The wanted value goes through the plain TOML writer too, so the comparison does not depend
    // on how that writer lays out its text.
    EXPECT_EQ(rendered->content, json_to_toml_text(Json{{"v", Json::parse(c.want)}}).value()) << c.name;
  }
}

// Tests pass the instances keyed by instance name and, if needed, further spec members. Both are
// taken by value and moved into the parts, so a caller can go on using its own copy for
// comparison.
LayerParts parts_with(Json instances, Json spec = Json::object()) {
  LayerParts parts;
  parts.name = "imported-web";
  parts.path = "layers/imported/web.toml";
  parts.source = "web.conf";
  parts.agent_kind = "telegraf";
  parts.spec = std::move(spec);
  parts.instances = std::move(instances);
  return parts;
}

TEST(BuildImportedLayer, WritesTheCanonicalLayerWithTheOptions) {
  ImportOptions options;
  options.owner = "ops";
  options.precedence = -7;
  Json instances = {{"inputs.cpu", {{"options", {{"percpu", true}}}}},
                    {"inputs.mem", {{"options", {{"fieldpass", {"used"}}}}}}};
  // Each of these members clashes with one the builder sets itself. The options, the agent kind
  // and the instances of the parts must win, which the checks on spec below confirm: precedence
  // ends as -7, not 1, and instances as the table, not 3.
  Json spec = {{"precedence", 1}, {"agentKind", "vector"}, {"selector", "x"}, {"instances", 3}};
  auto layer = build_imported_layer(parts_with(instances, spec), options);
  ASSERT_TRUE(layer) << layer.error().to_string();
  EXPECT_EQ(layer->instances, (std::vector<std::string>{"inputs.cpu", "inputs.mem"}));
  // The streamed front() is evaluated only when the check fails, that is when there is a warning
  // to show, so an empty list is never read.
  EXPECT_TRUE(layer->warnings.empty()) << layer->warnings.front();
  EXPECT_EQ(layer->path, "layers/imported/web.toml");
  EXPECT_EQ(layer->source, "web.conf");
  auto read = read_toml_input("layer", layer->content);
  ASSERT_TRUE(read);
  const Json& doc = *read;
  // Compares the whole metadata table, so an additional member would fail the test as well. The
  // description is derived from the source of the parts.
  EXPECT_EQ(doc["metadata"],
            (Json{{"name", "imported-web"}, {"owner", "ops"}, {"description", "Imported from web.conf"}}));
  EXPECT_EQ(doc["spec"]["precedence"], -7);
  EXPECT_EQ(doc["spec"]["agentKind"], "telegraf");
  // Without a selector in the options an empty table is written; the "x" from the parts' spec does
  // not survive.
  EXPECT_EQ(doc["spec"]["selector"], Json::object());
  EXPECT_EQ(doc["spec"]["instances"], instances);
}

TEST(BuildImportedLayer, SelectorOfTheOptionsIsWritten) {
  ImportOptions options;
  options.selector = Json{{"matchLabels", {{"env", "prod"}}}};
  auto layer = build_imported_layer(parts_with({{"inputs.cpu", {{"options", Json::object()}}}}), options);
  ASSERT_TRUE(layer);
  auto doc = read_toml_input("layer", layer->content);
  // The selector of the options arrives with its nested matchLabels table unchanged.
  EXPECT_EQ((*doc)["spec"]["selector"], *options.selector);
}

TEST(BuildImportedLayer, CheckFindingsBecomeNotesAndTheLayerStays) {
  LayerParts parts = parts_with({{"inputs.cpu", {{"options", Json::object()}}}});
  parts.name = "imported-";
  // The file name has nothing before its extension, which the spec path check reports. That
  // finding must not stop the layer.
  parts.path = "layers/imported/.toml";
  parts.warnings = {"earlier warning"};
  auto layer = build_imported_layer(std::move(parts), ImportOptions{});
  ASSERT_TRUE(layer);
  // Asserts the size first because warnings[1] is read below. The count is a lower bound, so
  // further findings may follow.
  ASSERT_GE(layer->warnings.size(), 2u);
  // Warnings already in the parts come before the findings of the check.
  EXPECT_EQ(layer->warnings.front(), "earlier warning");
  // A finding without a key path is placed at the file.
  EXPECT_EQ(layer->warnings[1], "layers/imported/.toml: invalid spec path \"layers/imported/.toml\"");
  EXPECT_NE(layer->content.find("imported-"), std::string::npos);
}

TEST(BuildImportedLayer, ValuesTomlCannotHoldFailTheLayer) {
  // Builds an inline table with one dotted key of 300,000 segments: the first a, then 299,999
  // times ".a".
  std::string deep_inline_table = "{ a";
  for (int i = 1; i < 300000; ++i) deep_inline_table += ".a";
  deep_inline_table += " = 1 }";
  struct Case {
    const char* name;
    Json value;
    std::string failure;  // empty: the layer is built
  };
  // Integers are tried on both sides of the signed 64-bit limit: 9223372036854775807 is written
  // even when held as unsigned, while 18446744073709551615 fails. The datetime cases use the
  // private key that marks a date, with a second member or with text that is no date; both must
  // fail instead of being written as a table or as raw TOML.
  const Case cases[] = {
      {"largest u64", Json(std::numeric_limits<std::uint64_t>::max()),
       "u64 value 18446744073709551615 was too large: TOML integers end at 9223372036854775807"},
      {"smallest i64 written unchanged", Json(std::numeric_limits<std::int64_t>::min()), ""},
      {"largest i64 as unsigned", Json(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())), ""},
      {"datetime with a further member", Json{{"$__toml_private_datetime", "1979-05-27"}, {"x", 1}},
       "a datetime object has further members"},
      {"datetime that is not one", Json{{"$__toml_private_datetime", "yesterday"}}, "not a TOML datetime: yesterday"},
      {"datetime holding an inline table", Json{{"$__toml_private_datetime", "{ a = 1 }"}},
       "not a TOML datetime: { a = 1 }"},
      // Parsed as TOML, this would nest one table per segment.
      {"datetime holding a key of 300,000 segments", Json{{"$__toml_private_datetime", deep_inline_table}},
       "not a TOML datetime: " + deep_inline_table},
  };
  for (const auto& c : cases) {
    // The value sits in an array under deep, so a failure has to be placed at deep[0], index
    // included.
    auto layer = build_imported_layer_or_not_toml(
        parts_with({{"inputs.cpu", {{"options", {{"deep", Json::array({c.value})}}}}}}), ImportOptions{});
    if (c.failure.empty()) {
      ASSERT_TRUE(layer) << c.name << ": " << layer.error().to_string();
      auto doc = read_toml_input("layer", layer->content);
      ASSERT_TRUE(doc) << c.name;
      // Reading the text back shows that the limits of the signed range come through without loss.
      EXPECT_EQ((*doc)["spec"]["instances"]["inputs.cpu"]["options"]["deep"][0], c.value) << c.name;
    } else {
      ASSERT_FALSE(layer) << c.name;
      // The source and the key path name the value.
      EXPECT_EQ(layer.error().to_string(),
                "not representable as TOML: web.conf: spec.instances.\"inputs.cpu\".options.deep[0]: " + c.failure)
          << c.name;
      // The wrapper must keep a typed cause, not just the text, so that callers can tell this
      // failure from a LayerRefused one.
      ASSERT_NE(layer.error().cause<NotToml>(), nullptr) << c.name;
    }
  }
}

// A text no reader loads is never a layer: a key or value that is not UTF-8
// fails it rather than leaving a note beside a written file.
TEST(BuildImportedLayer, ATextThatIsNotUtf8FailsTheLayer) {
  // One case has the bad byte in a key, the other in a value; 0xA0 and 0x85 are continuation bytes
  // with no lead byte. The key literal is split because b is a hex digit and would otherwise be
  // read as part of the \xa0 escape.
  for (const Json& options : {Json{{"a\xa0"
                                    "b\tc",
                                    1}},
                              Json{{"k", "\x85"}}}) {
    auto layer =
        build_imported_layer_or_not_toml(parts_with({{"inputs.cpu", {{"options", options}}}}), ImportOptions{});
    ASSERT_FALSE(layer) << layer->content;
    // Only the prefix is compared; the rest of the message is left open.
    EXPECT_TRUE(layer.error().to_string().starts_with("not representable as TOML: web.conf: "))
        << layer.error().to_string();
  }
}

// What the working copy's reader of spec files refuses is never written: the
// import is refused, naming the source, the layer and every key at fault,
// and the size is known before the text is read back.
TEST(BuildImportedLayer, ALayerTheSpecFileReaderRefusesIsRefused) {
  // An object with this single member is how a TOML date or time is carried in a Json document.
  const auto datetime = [](const char* text) { return Json{{"$__toml_private_datetime", text}}; };
  // The options table is four keys below the root (spec, instances, the instance, options).
  // Another 29 nested tables put the innermost one 33 keys down, past the limit of 32.
  Json deep = 1;
  for (int i = 0; i < 29; ++i) deep = Json{{"d", deep}};
  Json many = Json::object();
  // The loop includes 10000, so the options alone hold 10001 keys and pass the key limit without
  // the keys around them.
  for (int i = 0; i <= 10000; ++i) many["k" + std::to_string(i)] = 1;
  Json long_keys = Json::object();  // keys of 1,008,000 bytes, a text past 1 MiB
  // Each key has 6 digits and 106 letters, so 9000 of them make 1,008,000 bytes. Counting one
  // character per value and one per separator gives about 1,026,000, below 1,048,576, so the early
  // size check lets it through. Written as "key = 1" with a newline, each entry takes 117 bytes,
  // 1,053,000 in all, and the finished text is refused. The key count stays under 10,000, so that
  // limit does not interfere.
  for (int i = 0; i < 9000; ++i) long_keys[std::to_string(100000 + i) + std::string(106, 'k')] = 1;
  const std::string head = "refusing to import web.conf: layers/imported/web.toml would not pass the spec file check: ";
  // This wording applies when limits are all that is passed. As soon as a date or a nan is among
  // the refused values, the wording of head is used for the whole list, as in the case with a
  // string and a date.
  const std::string limit = "refusing to import web.conf: layers/imported/web.toml would be beyond a spec file limit: ";
  const std::string at = "spec.instances.\"inputs.cpu\".options.";
  struct Case {
    const char* name;
    Json options;
    std::string advice;
    std::string error;  // a prefix, when it ends in '*'
  };
  // The string limit is inclusive: 262144 bytes pass and 262145 are refused. In the size case four
  // strings of exactly that length already add up to 1,048,576 bytes, so their quotes, the keys
  // and the small fifth string take the least size over the limit with no single string at fault.
  // In the list case each item counts 4 bytes (a letter, two quotes, a comma), about 1,080,000 for
  // 270,000 items; array items are not keys, so the key limit stays out of it.
  const Case cases[] = {
      {"every kind of date and time, and every one named",
       {{"a", datetime("1979-05-27T07:32:00Z")},
        {"b", datetime("1979-05-27T07:32:00")},
        {"c", datetime("1979-05-27")},
        {"d", Json::array({datetime("07:32:00")})}},
       "",
       head + at + "a: datetime 1979-05-27T07:32:00Z is not supported; quote it as a string; " + at +
           "b: datetime 1979-05-27T07:32:00 is not supported; quote it as a string; " + at +
           "c: datetime 1979-05-27 is not supported; quote it as a string; " + at +
           "d[0]: datetime 07:32:00 is not supported; quote it as a string"},
      {"nan and the infinities",
       {{"n", std::numeric_limits<double>::quiet_NaN()},
        {"p", std::numeric_limits<double>::infinity()},
        {"q", -std::numeric_limits<double>::infinity()}},
       "",
       head + at + "n: nan and inf are not allowed; " + at + "p: nan and inf are not allowed; " + at +
           "q: nan and inf are not allowed"},
      {"a string past the string limit",
       {{"s", std::string(262145, 'x')}, {"t", std::string(262144, 'x')}},
       "",
       limit + at + "s: string of 262145 bytes, the limit is 262144"},
      {"a string and a date, each named",
       {{"s", std::string(262145, 'x')}, {"t", datetime("1979-05-27")}},
       "",
       head + at + "s: string of 262145 bytes, the limit is 262144; " + at +
           "t: datetime 1979-05-27 is not supported; quote it as a string"},
      {"nesting past the depth limit",
       {{"deep", deep}},
       "",
       limit + at + "deep.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d.d: nesting deeper than 32"},
      {"past the key limit, with the importer's advice", many, "import a directory of smaller files",
       limit + "more than 10000 keys; import a directory of smaller files"},
      {"past the key limit, no advice", many, "", limit + "more than 10000 keys"},
      {"strings past the size limit, refused before the text is made",
       {{"a", std::string(262144, 'x')},
        {"b", std::string(262144, 'x')},
        {"c", std::string(262144, 'x')},
        {"d", std::string(262144, 'x')},
        {"e", "xx"}},
       "",
       limit + "file is at least 1048778 bytes, the limit is 1048576"},
      {"many short strings, each with its quotes and a comma, refused before the text is made",
       {{"l", std::vector<std::string>(270000, "x")}},
       "",
       limit + "file is at least 1080181 bytes, the limit is 1048576"},
      {"a text past the size limit, refused before it is read back", long_keys, "", limit + "file is *"},
  };
  for (const auto& c : cases) {
    LayerParts parts = parts_with({{"inputs.cpu", {{"options", c.options}}}});
    parts.over_limit_advice = c.advice;
    auto layer = build_imported_layer_or_not_toml(std::move(parts), ImportOptions{});
    ASSERT_FALSE(layer) << c.name;
    // The wrapper returns either of two failure types, so the cause is checked before the text.
    ASSERT_NE(layer.error().cause<LayerRefused>(), nullptr) << c.name << ": " << layer.error().to_string();
    // The exact size of a finished text depends on the writer's spacing, so a case ending in '*'
    // fixes only the beginning and the end of the message.
    if (c.error.ends_with('*')) {
      const std::string message = layer.error().to_string();
      EXPECT_TRUE(message.starts_with(c.error.substr(0, c.error.size() - 1))) << c.name << ": " << message;
      EXPECT_TRUE(message.ends_with(" bytes, the limit is 1048576")) << c.name << ": " << message;
      // The words "at least" belong to the estimate made before any text exists. Their absence
      // shows that the size was measured on the written text.
      EXPECT_EQ(message.find("at least"), std::string::npos) << c.name << ": " << message;
    } else {
      EXPECT_EQ(layer.error().to_string(), c.error) << c.name;
    }
  }
}

// The key limit is the spec file reader's: a layer of exactly 10,000 keys is
// written and reads back, one of 10,001 is refused with the importer's
// advice.
TEST(BuildImportedLayer, TheKeyLimitIsTheReadersToTheKey) {
  // Around the options, the Layer document holds 13 keys: apiVersion, kind,
  // metadata and its name, owner and description, spec and its precedence,
  // agentKind, selector and instances, the instance, and options.
  constexpr int kAroundTheOptions = 13;
  for (int keys : {10000, 10001}) {
    Json options = Json::object();
    // Fills up to the total: 9987 options for 10000 keys, 9988 for 10001.
    for (int i = 0; i < keys - kAroundTheOptions; ++i) options["k" + std::to_string(i)] = 1;
    LayerParts parts = parts_with({{"inputs.cpu", {{"options", std::move(options)}}}});
    parts.over_limit_advice = "import a directory of smaller files";
    auto layer = build_imported_layer_or_not_toml(std::move(parts), ImportOptions{});
    if (keys == 10000) {
      ASSERT_TRUE(layer) << layer.error().to_string();
      EXPECT_TRUE(layer->warnings.empty()) << layer->warnings.front();
      // The accepted layer has no error, so the checks below are for the refused one only.
      continue;
    }
    ASSERT_FALSE(layer);
    EXPECT_EQ(layer.error().to_string(),
              "refusing to import web.conf: layers/imported/web.toml would be beyond a spec file limit: more than "
              "10000 keys; import a directory of smaller files");
  }
}

TEST(BuildImportedLayer, ASingleNullProcessorIsWrittenAsAnEmptyTable) {
  auto layer = build_imported_layer(
      parts_with({{"transforms.x.y", {{"options", {{"processors", Json::array({Json{{"dedot", nullptr}}})}}}}}}),
      ImportOptions{});
  ASSERT_TRUE(layer) << layer.error().to_string();
  auto doc = read_toml_input("layer", layer->content);
  // Dropping the null outright would leave an empty item and lose the name dedot; the empty table
  // keeps it. The dots in the instance name do not split it, so it is looked up as one key.
  EXPECT_EQ((*doc)["spec"]["instances"]["transforms.x.y"]["options"]["processors"],
            Json::array({Json{{"dedot", Json::object()}}}));
}

// A value an agent reads comes out changed without its nulls: each is
// named, with the input it comes from.
TEST(BuildImportedLayer, NullsLeftOutAreNamed) {
  auto layer = build_imported_layer(parts_with({{"inputs.cpu",
                                                 {{"options",
                                                   {{"tags", Json::array({"a", nullptr, "b", nullptr})},
                                                    {"opt's", Json::array({Json::array({nullptr})})},
                                                    {"arr", Json::array({Json{{"c", nullptr}}})},
                                                    {"gone", nullptr}}}}}}),
                                    ImportOptions{});
  ASSERT_TRUE(layer) << layer.error().to_string();
  // The notes come in key order, not in the order written above: arr, gone, opt's, tags. Indexes
  // are those of the input, so the second null in tags is [3] although it would be at [2] once the
  // first is gone. The key opt's is quoted in its path because an apostrophe cannot stand in a
  // bare TOML key.
  EXPECT_EQ(layer->warnings,
            (std::vector<std::string>{
                "web.conf: spec.instances.\"inputs.cpu\".options.arr[0].c is null; written as an empty table",
                "web.conf: spec.instances.\"inputs.cpu\".options.gone is null; left out",
                "web.conf: spec.instances.\"inputs.cpu\".options.\"opt's\"[0][0] is null; left out",
                "web.conf: spec.instances.\"inputs.cpu\".options.tags[1] is null; left out",
                "web.conf: spec.instances.\"inputs.cpu\".options.tags[3] is null; left out"}));
  auto doc = read_toml_input("layer", layer->content);
  // The nested array that held only a null stays as an empty array; the rule for single null
  // members applies to objects alone.
  EXPECT_EQ((*doc)["spec"]["instances"]["inputs.cpu"]["options"],
            (Json{{"tags", Json::array({"a", "b"})},
                  {"opt's", Json::array({Json::array()})},
                  {"arr", Json::array({Json{{"c", Json::object()}}})}}));
}

TEST(TomlErrorText, LineAndColumnFromTheByteOffset) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::size_t> offset;
    std::string want;
    std::optional<std::uint32_t> line;
  };
  const Case cases[] = {
      {"offset 0", "x = ", 0, "f.conf: not valid TOML at line 1, column 1: bad", 1},
      {"just after a newline", "a = 1\nb", 6, "f.conf: not valid TOML at line 2, column 1: bad", 2},
      {"after a two-byte character", "a = 1\n\xC3\xA9x", 8, "f.conf: not valid TOML at line 2, column 2: bad", 2},
      {"clamped to the text", "ab", 99, "f.conf: not valid TOML at line 1, column 3: bad", 1},
      {"no position", "ab", std::nullopt, "f.conf: not valid TOML: bad", std::nullopt},
  };
  for (const auto& c : cases) {
    // The blanks and the newline around the parser's message must be trimmed, since each wanted
    // text ends in plain "bad".
    ImportParseError e = toml_error_text("f.conf", c.text, c.offset, "  bad \n");
    EXPECT_EQ(e.message(), c.want) << c.name;
    EXPECT_EQ(e.line(), c.line) << c.name;
  }
}

TEST(ReadTomlInput, ASyntaxErrorNamesFileAndLine) {
  auto read = read_toml_input("telegraf.conf", "[agent]\ninterval = \n");
  ASSERT_FALSE(read);
  const auto* e = read.error().cause<ImportParseError>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->line(), 2u);
  // Finding the text at position 0 makes this a prefix check; the column and the parser's own
  // words are left open.
  EXPECT_EQ(e->message().rfind("telegraf.conf: not valid TOML at line 2, column ", 0), 0u) << e->message();
}

}  // namespace
}  // namespace wick
