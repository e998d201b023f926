/*
 * Compares built records with ones filled in field by field, so the defaults the builders rely on
 * are checked along with the fields they set.
 */
#include "checks/diagnostic_builders.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(DiagnosticBuilders, OfflineFindingsAreSyntaxErrorsWithoutLine) {
  Diagnostic d = with_diagnostic_path(new_diagnostic("spec.invalid_name", "bad", "layers/a.toml"), "metadata.name");
  // line is not assigned here, so the comparison of whole records also shows that the builders
  // leave it unset.
  Diagnostic expected;
  expected.level = Level::Syntax;
  expected.severity = Severity::Error;
  expected.code = "spec.invalid_name";
  expected.message = "bad";
  expected.file = "layers/a.toml";
  expected.path = "metadata.name";
  EXPECT_EQ(d, expected);
  Diagnostic in_file = make_diagnostic(Severity::Error, "spec.invalid_name", "bad");
  in_file.file = "layers/a.toml";
  EXPECT_EQ(new_diagnostic_in_file("spec.invalid_name", "bad", "layers/a.toml"), in_file);
}

TEST(DiagnosticBuilders, InstanceKeysAreQuotedInKeyPaths) {
  EXPECT_EQ(instance_key_path("inputs.cpu"), "spec.instances.\"inputs.cpu\"");
  EXPECT_EQ(instance_key_path("a\"b"), "spec.instances.\"a\\\"b\"");
}

TEST(DiagnosticBuilders, FindingsWithoutPathLeaveItUnset) {
  std::vector<Diagnostic> list;
  // The first finding has an empty path and the second a real one, so both branches of add_finding
  // run on the same list.
  add_finding(list, "f.toml", "spec.wrong_directory", "m", "");
  add_finding(list, "f.toml", "spec.x", "n", "spec.y");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list[0].path.has_value());
  EXPECT_EQ(list[1].path, "spec.y");
}

}  // namespace
}  // namespace wick
