/*
 * Pins the behaviour of the path check, the loader and the canonical form. load_spec_file returns
 * either a SpecFile or a list of diagnostics, and the tests compare that list as lines of the form
 * code|key path|message, with '-' where there is no key path. A bad path, bad text or bad schema
 * yields a single diagnostic, while rule findings come as a sorted list. canonical_spec_text must
 * refuse with the same list as the loader and must reproduce text that is already canonical.
 */
#include "checks/spec_file.h"

#include <gtest/gtest.h>

#include "checks/testing/rule_findings.h"

namespace wick {
namespace {

using testing::finding_line;
using testing::finding_lines;
using testing::spec_text;
using Lines = std::vector<std::string>;

const std::string kLayer = spec_text("Layer", "web", "precedence = 1\nagentKind = \"telegraf\"\nselector = {}");

// An accepted text gives the line "accepted" instead of an empty list, so a comparison with
// expected findings fails with a readable difference.
Lines refusal(std::string_view path, std::string_view text) {
  auto result = load_spec_file(path, text);
  if (std::holds_alternative<SpecFile>(result)) return {"accepted"};
  return finding_lines(std::get<std::vector<Diagnostic>>(result));
}

TEST(IsValidSpecPath, Cases) {
  // 1019 letters and the 5 bytes of ".toml" make 1024 bytes, the longest path accepted here; the
  // case with one more "a" has 1025 and is refused.
  const std::string long_ok = std::string(1019, 'a') + ".toml";
  // Some literals are split because a hex escape takes in every hex digit after it: "\x7f"
  // followed directly by "eb" would be read as one escape. The NUL case passes its length, 15,
  // since the string would otherwise end at the NUL. U+0085 is a control character and is refused,
  // while U+00E9 is accepted.
  const struct {
    std::string path;
    bool valid;
  } cases[] = {
      {"layers/web.toml", true},
      {"a.toml", true},
      {"x.toml", true},
      {long_ok, true},
      {"a" + long_ok, false},
      {".toml", false},
      {"toml", false},
      {"layers/web.TOML", false},
      {"layers/.web.toml", false},
      {"./web.toml", false},
      {"../web.toml", false},
      {"/layers/web.toml", false},
      {"layers//web.toml", false},
      {"layers\\web.toml", false},
      {"layers/w\teb.toml", false},
      {"layers/w\x7f"
       "eb.toml",
       false},
      {"layers/w\xc2\x85"
       "eb.toml",
       false},
      {"layers/w\xc3\xa9"
       "b.toml",
       true},
      {std::string("layers/w\0b.toml", 15), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_spec_path(c.path), c.valid) << c.path;
}

TEST(LoadSpecFile, EarlyStagesGiveOneDiagnosticWithTheFile) {
  struct Case {
    const char* name;
    std::string path;
    std::string text;
    std::string expected;
    std::optional<std::uint32_t> line;
  } cases[] = {
      {"refused path, text never read", "layers/Web.TOML", "not toml at all [",
       "spec.invalid_path|-|invalid spec path \"layers/Web.TOML\"", std::nullopt},
      {"empty text", "layers/web.toml", "", "spec.schema|-|missing apiVersion", std::nullopt},
      {"syntax error on line 3", "layers/web.toml", "a = 1\nb = 2\nc = = 3\n", "", 3},
      {"not UTF-8 on line 2", "layers/web.toml", "a = 1\nb = \"\xff\"\n", "spec.syntax|-|file is not UTF-8 text", 2},
      {"truncated sequence at the end", "layers/web.toml", "a = \"\xc3", "spec.syntax|-|file is not UTF-8 text", 1},
      {"encoded surrogate", "layers/web.toml", "\n\na = \"\xed\xa0\x80\"", "spec.syntax|-|file is not UTF-8 text", 3},
      {"depth limit has no line", "layers/web.toml", "a = " + std::string(33, '[') + std::string(33, ']'), "",
       std::nullopt},
      {"schema problem", "layers/web.toml", "apiVersion = \"v2\"",
       "spec.schema|-|unsupported apiVersion \"v2\", expected \"v1\"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto result = load_spec_file(c.path, c.text);
    ASSERT_TRUE(std::holds_alternative<std::vector<Diagnostic>>(result)) << c.name;
    const auto& list = std::get<std::vector<Diagnostic>>(result);
    ASSERT_EQ(list.size(), 1u) << c.name;
    const Diagnostic& d = list[0];
    if (!c.expected.empty()) {
      EXPECT_EQ(finding_line(d), c.expected) << c.name;
    } else {
      EXPECT_EQ(d.code, "spec.syntax") << c.name;
    }
    EXPECT_EQ(d.file, c.path) << c.name;
    EXPECT_EQ(d.line, c.line) << c.name;
    EXPECT_EQ(d.level, Level::Syntax);
    EXPECT_EQ(d.severity, Severity::Error);
  }
}

TEST(LoadSpecFile, RuleFindingsSortedByMessageBytesAndStable) {
  // Two stages with the same bad bakeTime keep their rule order; "\"" (0x22)
  // sorts before "a", and upper case before lower.
  const std::string text = spec_text("RolloutPolicy", "Bad",
                                     "appliesTo = { agentKinds = [] }\nguardrails = { minInSyncRatio = 2.0 }\n"
                                     "[[spec.stages]]\nname = \"a\"\nselector = {}\nbakeTime = \"soon\"\n"
                                     "[[spec.stages]]\nname = \"b\"\nselector = {}\nbakeTime = \"soon\"");
  // Messages, not codes, decide the order: by code, spec.invalid_duration would come before
  // spec.invalid_name. Here 'g' sorts before 'i', and after the shared "invalid " the 'R' (0x52)
  // sorts before 'b' (0x62).
  EXPECT_EQ(refusal("policies/rollout/p.toml", text),
            (Lines{"rollout.guardrail_range|spec.guardrails|guardrails are ratios between 0 and 1",
                   "spec.invalid_name|metadata.name|invalid RolloutPolicy name \"Bad\"",
                   "spec.invalid_duration|-|invalid bakeTime \"soon\"",
                   "spec.invalid_duration|-|invalid bakeTime \"soon\""}));
  auto result = load_spec_file("policies/rollout/p.toml", text);
  const auto& list = std::get<std::vector<Diagnostic>>(result);
  for (std::size_t i = 1; i < list.size(); ++i) {
    EXPECT_LE(list[i - 1].message, list[i].message);
  }
}

TEST(LoadSpecFile, AcceptedFileHasCanonicalTextWithComments) {
  // The keys are out of canonical order on purpose, with kind before apiVersion and [spec] before
  // [metadata], so the loader has something to rearrange.
  const std::string text =
      "# the web layer\nkind = \"Layer\"\napiVersion = \"v1\"\n[spec]\nselector = {}\n"
      "agentKind = \"telegraf\"\nprecedence = 1 # low\n[metadata]\nowner = \"team\"\nname = \"web\"\n";
  auto result = load_spec_file("layers/web.toml", text);
  ASSERT_TRUE(std::holds_alternative<SpecFile>(result)) << refusal("layers/web.toml", text)[0];
  const SpecFile& file = std::get<SpecFile>(result);
  EXPECT_EQ(file.path, "layers/web.toml");
  EXPECT_EQ(file.document.metadata.name, "web");
  EXPECT_NE(file.text.find("# the web layer"), std::string::npos) << file.text;
  EXPECT_NE(file.text.find("# low"), std::string::npos) << file.text;
  // If apiVersion were lost, find would give npos, the largest value, and this would fail too. The
  // search for "kind" cannot stop inside agentKind, whose K is a capital.
  EXPECT_LT(file.text.find("apiVersion"), file.text.find("kind")) << file.text;
  // The canonical text is a fixed point.
  auto again = canonical_spec_text("layers/web.toml", file.text);
  ASSERT_TRUE(std::holds_alternative<std::string>(again));
  EXPECT_EQ(std::get<std::string>(again), file.text);
}

TEST(CanonicalSpecText, RefusalIsTheSameList) {
  // The empty text fails at the schema stage; the valid Layer fails only in the rules, because it
  // is loaded from under routes/. Both kinds of refusal are thus compared.
  for (const std::string& text : {std::string(""), kLayer}) {
    auto loaded = load_spec_file("routes/web.toml", text);
    auto canonical = canonical_spec_text("routes/web.toml", text);
    ASSERT_TRUE(std::holds_alternative<std::vector<Diagnostic>>(canonical));
    EXPECT_EQ(std::get<std::vector<Diagnostic>>(canonical), std::get<std::vector<Diagnostic>>(loaded));
  }
}

}  // namespace
}  // namespace wick
