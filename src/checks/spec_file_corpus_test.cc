// One typical file of every kind: each passes the whole check, and truncated
// or mutated copies only ever give diagnostics.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "checks/spec_file.h"
#include "checks/testing/rule_findings.h"

namespace wick {
namespace {

// The fixtures are read from the source tree at run time, so that tree must be in place when the
// tests run.
const std::filesystem::path kCorpus = std::filesystem::path(WICK_SOURCE_DIR) / "src/checks/testdata/corpus";

// `file` is the fixture's name without .toml and also becomes the test's name suffix, so it must
// be unique and hold only letters, digits and '_', as gtest demands. `spec_path` is the path
// handed to load_spec_file; it must lie under the directory of the document's kind, or the
// directory rule refuses the fixture.
struct CorpusFile {
  const char* file;
  const char* spec_path;
};

const CorpusFile kFixtures[] = {
    {"layer", "layers/web.toml"},
    {"route", "routes/central.toml"},
    {"secret", "secrets/DB_pass.toml"},
    {"journey", "journeys/login.toml"},
    {"usage", "usage/office.toml"},
    {"workload", "workloads/collector.toml"},
    {"rollout_policy", "policies/rollout/default.toml"},
    {"approval_policy", "policies/approval/prod.toml"},
    {"settings", "settings/vector.toml"},
    {"placement", "placements/spread.toml"},
    {"template", "templates/cpu.toml"},
    {"targets", "targets/edge.toml"},
};

// Opened as binary so that the bytes arrive unaltered. A file that cannot be opened gives an empty
// string, which FixturePassesEveryCheck reports; the truncation test would then loop zero times.
std::string read_fixture(const CorpusFile& fixture) {
  std::ifstream in(kCorpus / (std::string(fixture.file) + ".toml"), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The outcome must be an accepted file or a non-empty list of well-formed
// findings about this file.
void check_outcome(const char* path, const std::string& text) {
  // An ASSERT macro leaves only this function, so the looping callers test HasFatalFailure() to
  // stop at the first bad input.
  auto result = load_spec_file(path, text);
  if (const auto* file = std::get_if<SpecFile>(&result)) {
    ASSERT_EQ(file->path, path);
    ASSERT_FALSE(file->text.empty());
    return;
  }
  const auto& findings = std::get<std::vector<Diagnostic>>(result);
  ASSERT_FALSE(findings.empty());
  for (const Diagnostic& d : findings) {
    ASSERT_EQ(d.file, path);
    ASSERT_FALSE(d.code.empty());
    ASSERT_FALSE(d.message.empty());
    // Rule findings must carry the same level and severity as parse errors, since a damaged text
    // can be refused at either stage.
    ASSERT_EQ(d.level, Level::Syntax);
    ASSERT_EQ(d.severity, Severity::Error);
  }
}

class Mutator {
 public:
  // Seed 0 gives state 1. The shifts and XORs in below() could never leave a state of 0.
  explicit Mutator(std::uint64_t seed) : state_(seed * 2654435761u + 1) {}

  // Gives 0 to bound - 1, or 0 for a bound of 0, where the modulo would divide by zero. The state
  // advances either way, so adding a draw anywhere changes the mutations after it.
  std::size_t below(std::size_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return bound == 0 ? 0 : static_cast<std::size_t>(state_ % bound);
  }

  // Makes one to three edits on its own copy, each working on the result of the one before. Some
  // edits change nothing, so the result can equal the input and be accepted.
  std::string mutate(std::string text) {
    static const char* const kTokens[] = {"[",
                                          "]",
                                          "{",
                                          "}",
                                          "\"",
                                          "'",
                                          "=",
                                          ",",
                                          ".",
                                          "#",
                                          "\n",
                                          "\t",
                                          " ",
                                          "\\",
                                          "[[",
                                          "]]",
                                          "\"\"\"",
                                          "'''",
                                          "0",
                                          "-1",
                                          "1e999",
                                          "nan",
                                          "inf",
                                          "true",
                                          "1979-05-27",
                                          "0x10",
                                          "+",
                                          "\"\\u00e9\"",
                                          "\xc3\xa9",
                                          "\xff",
                                          "\xe2\x80",
                                          "\x00",
                                          "kind",
                                          "spec.",
                                          "[spec.x]",
                                          "= { a = [ { b = 1 } ] }",
                                          "\"inputs.cpu\"",
                                          "-",
                                          "*",
                                          "/",
                                          ":",
                                          "@",
                                          ".."};
    const std::size_t token_count = sizeof(kTokens) / sizeof(kTokens[0]);
    std::size_t edits = 1 + below(3);
    for (std::size_t i = 0; i < edits; ++i) {
      // `at` can be one past the last byte: an insert there appends, an erase removes nothing, and
      // the two guarded edits are skipped.
      std::size_t at = below(text.size() + 1);
      const char* token = kTokens[below(token_count)];
      // The "\x00" token looks empty when read as a C string, so it is rebuilt as one NUL byte;
      // otherwise that token would insert nothing.
      std::string piece = *token == '\0' ? std::string(1, '\0') : std::string(token);
      switch (below(4)) {
        case 0:
          text.insert(at, piece);
          break;
        case 1:
          if (at < text.size()) text.replace(at, 1, piece);
          break;
        case 2:
          text.erase(at, below(12));
          break;
        default:
          if (at < text.size()) text.insert(below(text.size() + 1), text.substr(at, 1 + below(40)));
          break;
      }
    }
    return text;
  }

 private:
  std::uint64_t state_;
};

class SpecFileCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(SpecFileCorpus, FixturePassesEveryCheck) {
  const std::string text = read_fixture(GetParam());
  ASSERT_FALSE(text.empty()) << GetParam().file;
  auto result = load_spec_file(GetParam().spec_path, text);
  if (auto* findings = std::get_if<std::vector<Diagnostic>>(&result)) {
    ADD_FAILURE() << testing::finding_line(findings->front());
  }
}

TEST_P(SpecFileCorpus, TruncatedCopiesOnlyGiveDiagnostics) {
  const std::string full = read_fixture(GetParam());
  // Runs from the empty text up to one byte short of the full file. A prefix may still be
  // accepted, for example when only a final newline is cut, and check_outcome allows that.
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    check_outcome(GetParam().spec_path, full.substr(0, length));
    if (HasFatalFailure()) return;
  }
}

TEST_P(SpecFileCorpus, MutatedCopiesOnlyGiveDiagnostics) {
  const std::string full = read_fixture(GetParam());
  std::uint64_t seed = 0;
  // Derives the seed from the fixture's name, so each kind gets its own mutations. For "layer" the
  // first two steps give 108, then 108 * 31 + 97 = 3445.
  for (const char* c = GetParam().file; *c; ++c) seed = seed * 31 + static_cast<unsigned char>(*c);
  Mutator mutator(seed);
  for (int round = 0; round < 300; ++round) {
    // Each round starts again from the intact fixture, so damage does not pile up; only the
    // generator's state carries over.
    std::string mutated = mutator.mutate(full);
    SCOPED_TRACE(mutated);
    check_outcome(GetParam().spec_path, mutated);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecFileCorpus, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<CorpusFile>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace wick
