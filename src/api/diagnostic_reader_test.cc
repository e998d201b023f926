#include "api/diagnostic_reader.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

Json parse(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(Json());
}

TEST(DiagnosticTest, ObjectWithOnlyTheRequiredFields) {
  auto d = deserialize_diagnostic(
      parse(R"({"level":"spec","severity":"warning","code":"workload.replicas","message":"m"})"));
  ASSERT_TRUE(d.ok()) << d.error().to_string();
  Diagnostic want;
  want.level = Level::Spec;
  want.severity = Severity::Warning;
  want.code = "workload.replicas";
  want.message = "m";
  EXPECT_EQ(*d, want);
}

TEST(DiagnosticTest, EveryFieldInBothForms) {
  Diagnostic want{Level::Sandbox, Severity::Info, "a.b",  "m",        "layers/x.toml", "spec.inputs", 7,
                  "web1",         "vector",       "0.40", "sha256:ff"};
  auto object = deserialize_diagnostic(parse(R"({
    "artifact_hash":"sha256:ff","agent_version":"0.40","agent_kind":"vector","host":"web1",
    "line":7,"path":"spec.inputs","file":"layers/x.toml","message":"m","code":"a.b",
    "severity":"info","level":"sandbox","hint":[1,{"x":2}]})"));
  ASSERT_TRUE(object.ok()) << object.error().to_string();
  EXPECT_EQ(*object, want);
  auto array = deserialize_diagnostic(
      parse(R"(["sandbox","info","a.b","m","layers/x.toml","spec.inputs",7,"web1","vector","0.40","sha256:ff"])"));
  ASSERT_TRUE(array.ok()) << array.error().to_string();
  EXPECT_EQ(*array, want);
}

TEST(DiagnosticTest, OptionalFields) {
  const std::string head = R"("level":"syntax","severity":"error","code":"c.d","message":"m")";
  auto read = [&](std::string members) { return deserialize_diagnostic(parse("{" + head + "," + members + "}")); };

  auto null_file = read(R"("file":null,"line":null)");
  ASSERT_TRUE(null_file.ok());
  EXPECT_FALSE(null_file->file.has_value());
  EXPECT_FALSE(null_file->line.has_value());

  auto line0 = read(R"("line":0)");
  ASSERT_TRUE(line0.ok());
  EXPECT_EQ(line0->line, 0u);
  auto line_max = read(R"("line":4294967295)");
  ASSERT_TRUE(line_max.ok());
  EXPECT_EQ(line_max->line, 4294967295u);

  auto agent_kind = read(R"("agent_kind":"not-a-kind")");
  ASSERT_TRUE(agent_kind.ok());
  EXPECT_EQ(agent_kind->agent_kind, "not-a-kind");
}

TEST(DiagnosticTest, Failures) {
  const std::string head = R"("level":"syntax","severity":"error","code":"c.d","message":"m")";
  struct Case {
    std::string name;
    std::string json;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"negative line", "{" + head + R"(,"line":-1})", "invalid value: integer `-1`, expected u32"},
      {"line above u32", "{" + head + R"(,"line":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {"line with a fraction", "{" + head + R"(,"line":12.0})", "invalid type: floating point `12.0`, expected u32"},
      {"line as text", "{" + head + R"(,"line":"3"})", "invalid type: string \"3\", expected u32"},
      {"file as number", "{" + head + R"(,"file":3})", "invalid type: integer `3`, expected a string"},
      {"null code", R"({"level":"syntax","severity":"error","code":null,"message":"m"})",
       "invalid type: null, expected a string"},
      {"severity in capitals", R"({"level":"syntax","severity":"Error","code":"c","message":"m"})",
       "unknown variant `Error`, expected one of `error`, `warning`, `info`"},
      {"severity object with a value", R"({"level":"syntax","severity":{"error":1},"code":"c","message":"m"})",
       "invalid type: integer `1`, expected unit variant"},
      {"severity as empty object", R"({"level":"syntax","severity":{},"code":"c","message":"m"})",
       "invalid value: map, expected map with a single key"},
      {"severity object of two members",
       R"({"level":"syntax","severity":{"error":null,"info":null},"code":"c","message":"m"})",
       "invalid value: map, expected map with a single key"},
      {"level as number", R"({"level":1,"severity":"error","code":"c","message":"m"})",
       "invalid type: integer `1`, expected string or map"},
      {"capital Level is skipped, level missing", R"({"Level":"spec","severity":"error","code":"c","message":"m"})",
       "missing field `level`"},
      {"level and code missing names level first", R"({"severity":"error","message":"m"})", "missing field `level`"},
      {"message missing", R"({"level":"spec","severity":"error","code":"c"})", "missing field `message`"},
      {"wrong value reported before a missing field", R"({"severity":5})",
       "invalid type: integer `5`, expected string or map"},
      {"three elements", R"(["syntax","error","spec.invalid_name"])",
       "invalid length 3, expected struct Diagnostic with 11 elements"},
      {"twelve elements", R"(["syntax","error","c","m",null,null,null,null,null,null,null,null])",
       "invalid length 12, expected fewer elements in array"},
      {"positional value rule", R"(["syntax","error","c","m",null,null,-1])",
       "invalid value: integer `-1`, expected u32"},
      {"a string", R"("syntax")", "invalid type: string \"syntax\", expected struct Diagnostic"},
  };
  for (const auto& c : cases) {
    auto got = deserialize_diagnostic(parse(c.json));
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error().to_string(), c.error) << c.name;
  }
}

TEST(DiagnosticTest, EnumerationsReadFromAOneMemberObject) {
  auto severity = read_severity(parse(R"({"error":null})"));
  ASSERT_TRUE(severity.ok());
  EXPECT_EQ(*severity, Severity::Error);
  auto level = read_level(parse(R"({"sandbox":null})"));
  ASSERT_TRUE(level.ok());
  EXPECT_EQ(*level, Level::Sandbox);
  EXPECT_EQ(level_name(Level::Schema), "schema");
  EXPECT_EQ(severity_name(Severity::Warning), "warning");
}

TEST(DiagnosticTest, PositionalFormLeavesTrailingFieldsOff) {
  auto d = deserialize_diagnostic(parse(R"(["syntax","error","spec.invalid_name","bad name","a.toml"])"));
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->file, "a.toml");
  EXPECT_FALSE(d->line.has_value());
}

TEST(DiagnosticTest, ListFailsWholeOnOneBadElement) {
  auto good = deserialize_diagnostics(
      parse(R"([{"level":"spec","severity":"error","code":"a.b","message":"one"},["schema","info","c.d","two"]])"));
  ASSERT_TRUE(good.ok());
  ASSERT_EQ(good->size(), 2u);
  EXPECT_EQ((*good)[1].message, "two");

  auto bad = deserialize_diagnostics(parse(R"([
    {"level":"spec","severity":"error","code":"a.b","message":"one"},
    {"level":"spec","severity":"error","code":"a.b"},
    {"level":"spec","severity":"error","code":"a.b","message":"three"}])"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().to_string(), "missing field `message`");
}

}  // namespace
}  // namespace wick
