/*
 * Checks the reading of instance tables from TOML text through to the written-back value or the
 * exact error message. Layer cases go through validation and writing in one step, while template
 * cases list the forEach records that were found. Keeping success and failure in one result string
 * lets a table hold both kinds of case. Merge key splitting is tested directly, without TOML
 * around it, so its quoting is easier to see.
 */
#include "spec/instances.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"
#include "spec/toml_reader.h"

namespace wick {
namespace {

// The `instances` table of a TOML text written below [spec].
Json instances_of(const std::string& toml) {
  // The error text after << is evaluated when the check fails, so error() is not called on a good
  // result. After a failure the function returns a JSON null, and the test goes on instead of
  // crashing.
  auto value = read_spec_toml(toml);
  EXPECT_TRUE(value.ok()) << value.error().to_string();
  return value.ok() ? (*value)["spec"]["instances"] : Json();
}

// Gives the compact JSON of the instances after a read and a write, or the error text if the read
// fails.
std::string layer_result(const std::string& toml) {
  Json value = instances_of(toml);
  auto instances = validate_instances(&value);
  return instances ? to_json_compact(instances_to_value(*instances)) : instances.error().to_string();
}

// merge_paths_once_each names four keys but three paths, as a.b and "a"."b" split alike. The
// single-quoted TOML keys keep their inner double quotes, which the splitter then reads. In the
// output the merge keys are in byte order, and a double quote sorts before letters, so "x y" comes
// first and a."b.c" precedes a.b. In first_entry_fails_first the text puts b before a, yet a is
// reported, so the order of the text does not decide.
TEST(ValidateInstances, ReadsAndWritesBack) {
  const struct {
    const char* name;
    const char* toml;
    const char* result;  // instances_to_value as compact JSON, or the error
  } cases[] = {
      {"absent_written_back", "[spec.instances.\"inputs.cpu\"]\nensure = \"absent\"\n",
       R"({"inputs.cpu":{"ensure":"absent"}})"},
      {"present_left_out", "[spec.instances.\"inputs.cpu\"]\nensure = \"present\"\nraw = \"r\"\n",
       R"({"inputs.cpu":{"raw":"r"}})"},
      {"empty_entry", "[spec.instances.\"inputs.cpu\"]\n", R"({"inputs.cpu":{}})"},
      {"merge_paths_once_each",
       "[spec.instances.x]\noptions = { a = 1 }\nnotes = \"n\"\n"
       "merge = { \"a.b\" = \"append\", '\"a\".\"b\"' = \"append\", 'a.\"b.c\"' = \"append\", "
       "'\"x y\"' = \"append\" }\n",
       R"({"x":{"merge":{"\"x y\"":"append","a.\"b.c\"":"append","a.b":"append"},"notes":"n","options":{"a":1}}})"},
      {"ensure_capital", "[spec.instances.x]\nensure = \"Absent\"\n",
       R"(instances."x".ensure must be "present" or "absent")"},
      {"ensure_boolean", "[spec.instances.x]\nensure = true\n",
       R"(instances."x".ensure must be "present" or "absent")"},
      {"options_not_a_table", "[spec.instances.x]\noptions = 1\n", R"(instances."x".options must be a table)"},
      {"merge_not_a_table", "[spec.instances.x]\nmerge = []\n", R"(instances."x".merge must be a table)"},
      {"merge_other_directive", "[spec.instances.x]\nmerge = { \"a.b\" = \"prepend\" }\n",
       R"(instances."x".merge."a.b": the only directive is append)"},
      {"merge_bad_key", "[spec.instances.x]\nmerge = { \"a..b\" = \"append\" }\n",
       R"(instances."x".merge: empty segment in "a..b")"},
      {"raw_not_a_string", "[spec.instances.x]\nraw = 1\n", R"(instances."x".raw must be a string)"},
      {"notes_not_a_string", "[spec.instances.x]\nnotes = []\n", R"(instances."x".notes must be a string)"},
      {"not_a_table", "[spec]\ninstances = []\n", "instances must be a table"},
      {"entry_not_a_table", "[spec.instances]\nx = 1\n", R"(instances."x": expected a table)"},
      {"nested_instance_key", "[spec.instances.inputs.cpu.options]\npercpu = true\n",
       R"(instances."inputs": unknown field "cpu"; instance keys are one quoted key: [spec.instances."inputs.cpu"])"},
      {"first_entry_fails_first", "[spec.instances.b]\nraw = 1\n[spec.instances.a]\nnotes = 1\n",
       R"(instances."a".notes must be a string)"},
  };
  for (const auto& c : cases) EXPECT_EQ(layer_result(c.toml), c.result) << c.name;
  // Covers a table that is left out, which the TOML helper does not produce: it passes the address
  // of a real value.
  EXPECT_EQ(validate_instances(nullptr)->size(), 0u);
}

// The cases with two problems show which one wins. A bad forEach in z comes before bad options in
// a, though a sorts first, and a refused ensure comes before bad options in the same entry.
// entry_not_a_table expects other words than the layer test does, because the first pass makes
// that check itself before the shared validation runs.
TEST(ReadTemplateInstances, TwoPasses) {
  const struct {
    const char* name;
    const char* toml;
    const char* result;  // "key:param:tag" per instance with a forEach, or the error
  } cases[] = {
      {"for_each_read",
       "[spec.instances.x]\nforEach = { param = \"p\", tag = \"t\" }\n"
       "[spec.instances.y]\noptions = {}\n",
       "x:p:t;"},
      {"for_each_missing_param", "[spec.instances.x]\nforEach = { tag = \"t\" }\n",
       R"(instances."x".forEach: missing field `param`)"},
      {"for_each_inner_path", "[spec.instances.x]\nforEach = { param = 1 }\n",
       R"(instances."x".forEach: param: invalid type: integer `1`, expected a string)"},
      {"ensure_refused_before_options", "[spec.instances.x]\nensure = \"present\"\noptions = 1\n",
       R"(instances."x": template instances take no ensure)"},
      {"merge_refused", "[spec.instances.x]\nmerge = {}\n", R"(instances."x": template instances take no merge)"},
      {"bad_for_each_last_beats_bad_options_first",
       "[spec.instances.a]\noptions = 1\n[spec.instances.z]\nforEach = 1\n",
       R"(instances."z".forEach: invalid type: integer `1`, expected struct ForEach)"},
      {"entry_not_a_table", "[spec.instances]\nx = 1\n", R"(instances."x" must be a table)"},
      {"second_pass_options", "[spec.instances.x]\noptions = 1\n", R"(instances."x".options must be a table)"},
  };
  for (const auto& c : cases) {
    Json value = instances_of(c.toml);
    auto instances = read_template_instances(&value);
    std::string result;
    if (instances) {
      for (const auto& [key, instance] : *instances) {
        // Instances without forEach add nothing, so in for_each_read the entry y is read but does
        // not show in the result.
        if (instance.for_each) {
          result += key + ":" + instance.for_each->param + ":" + instance.for_each->tag.value_or("") + ";";
        }
      }
    } else {
      result = instances.error().to_string();
    }
    EXPECT_EQ(result, c.result) << c.name;
  }
}

// A null error marks a case that must succeed. Spaces are kept as part of a segment, and a quote
// in the middle of a bare segment is plain text. The error cases cover an empty segment at the
// start, at the end and in an empty text, as well as characters after a closing quote. In the
// unterminated case the closing quote is missing, and in the dangling one the text ends right
// after a backslash.
TEST(SplitQuotedKeyPath, Cases) {
  const struct {
    const char* text;
    std::vector<std::string> segments;
    const char* error;
  } cases[] = {
      {"a.b", {"a", "b"}, nullptr},
      {R"(a."b.c")", {"a", "b.c"}, nullptr},
      {R"("a\"b")", {"a\"b"}, nullptr},
      {R"("a\\b".c)", {"a\\b", "c"}, nullptr},
      {R"(a"b)", {"a\"b"}, nullptr},
      {R"("")", {""}, nullptr},
      {" a . b", {" a ", " b"}, nullptr},
      {"", {}, R"(empty segment in "")"},
      {"a..", {}, R"(empty segment in "a..")"},
      {".a", {}, R"(empty segment in ".a")"},
      {"a.", {}, R"(empty segment in "a.")"},
      {R"("a"b)", {}, R"(unexpected 'b' after quoted segment in "\"a\"b")"},
      {R"("a""b")", {}, R"(unexpected '"' after quoted segment in "\"a\"\"b\"")"},
      {R"("a'"x)", {}, R"(unexpected 'x' after quoted segment in "\"a'\"x")"},
      {R"("a)", {}, R"(unterminated quote in "\"a")"},
      {R"("a\)", {}, "dangling escape"},
  };
  for (const auto& c : cases) {
    auto path = split_quoted_key_path(c.text);
    if (c.error == nullptr) {
      // Has to stop the test here, since the next line reads the value of the result.
      ASSERT_TRUE(path.ok()) << c.text << ": " << path.error().to_string();
      EXPECT_EQ(*path, c.segments) << c.text;
    } else {
      ASSERT_FALSE(path.ok()) << c.text;
      EXPECT_EQ(path.error().to_string(), c.error) << c.text;
    }
  }
  // The same apostrophe is shown twice in this message: escaped where it is named as a character
  // between single quotes, and plain inside the double-quoted text.
  EXPECT_EQ(split_quoted_key_path("\"a\"'").error().to_string(), R"(unexpected '\'' after quoted segment in "\"a\"'")");
}

}  // namespace
}  // namespace wick
