// Errors about what a file named on the command line holds: its text is
// shown quoted, so that control bytes and escape sequences never reach the
// terminal raw, and JSON files are refused in the words of the plug-in
// answer reader, with the line and column.
#include <string>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

std::string kind_document(const std::string& kind, const std::string& spec = "") {
  return "apiVersion = \"v1\"\nkind = \"" + kind + "\"\n\n[metadata]\nname = \"x\"\nowner = \"ops\"\n" + spec;
}

TEST(FileTextErrorScenarios, KindNamesAreQuoted) {
  run_scenarios({
      {.name = "an unknown spec kind holding an escape sequence",
       .args = {"journey", "try", "x.toml"},
       .files = {{"x.toml", kind_document("\\u001b[2JJourney")}},
       .err = "error: x.toml: unknown SpecKind \"\\u{1b}[2JJourney\"\n",
       .status = 1},
      {.name = "an unknown agent kind holding a bell and a line feed",
       .args = {"journey", "try", "x.toml"},
       .files = {{"x.toml", kind_document("Layer", "\n[spec]\nprecedence = 1\nagentKind = \"tele\\u0007\\ngraf\"\n")}},
       .err = "error: x.toml: spec: unknown AgentKind \"tele\\u{7}\\ngraf\"\n",
       .status = 1},
  });
}

TEST(FileTextErrorScenarios, VectorVrlEventFilesInTheReadersWords) {
  const auto row = [](std::string name, std::string events, std::string error) {
    return Scenario{.name = std::move(name),
                    .args = {"vector-vrl", "--version", "1", "--program", "p.vrl", "ev.json"},
                    .files = {{"p.vrl", ""}, {"ev.json", std::move(events)}},
                    .err = "error: {dir}/ev.json:" + error + "\n",
                    .status = 1};
  };
  run_scenarios({
      row("text after a value", "{} x\n", "1: trailing characters at line 1 column 4"),
      row("a bad line after blank ones", "{}\n\n  \n[1,]\n", "4: trailing comma at line 1 column 4"),
      row("a raw control character in a string", "\"a\tb\"\n",
          "1: control character (\\u0000-\\u001F) found "
          "while parsing a string at line 1 column 3"),
      row("a line nested past the bound", "{}\n" + std::string(128, '[') + std::string(128, ']') + "\n",
          "2: recursion limit exceeded at line 1 column 128"),
  });
}

}  // namespace
}  // namespace wick
