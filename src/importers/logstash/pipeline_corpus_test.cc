// Real-world pipeline files: they parse and pass the checks into the trees
// and settings written beside them, and truncated or mutated copies never
// crash the parser, the checks or the setting conversion.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importers/logstash/pipeline_check.h"
#include "importers/logstash/testing/lscl_tree_text.h"
#include "importers/logstash/testing/settings_text.h"

namespace wick {
namespace {

const std::filesystem::path kCorpus = std::filesystem::path(WICK_SOURCE_DIR) / "src/importers/logstash/testdata/corpus";

// Reads in binary so that "\r\n" and stray bytes reach the parser unchanged. A file that cannot be
// opened gives an empty string instead of an error, so a missing expectation shows up as a
// mismatch against empty text.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> corpus_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    // A pipeline is found by its .conf file alone; the .tree and .settings files of the same stem
    // are looked up later, so a new pipeline needs all three.
    if (entry.path().extension() == ".conf") names.push_back(entry.path().stem().string());
  }
  // Directory iteration has no specified order; sorting keeps the order of the test instances
  // stable between machines.
  std::sort(names.begin(), names.end());
  return names;
}

class CorpusTest : public testing::TestWithParam<std::string> {
 protected:
  std::string text() const { return read_file(kCorpus / (GetParam() + ".conf")); }
  std::string expected(const char* extension) const { return read_file(kCorpus / (GetParam() + extension)); }
};

TEST_P(CorpusTest, ParsesIntoTheExpectedTree) {
  Result<PipelineConfig> config = parse_pipeline_config(text(), false);
  ASSERT_TRUE(config) << config.error().to_string();
  EXPECT_EQ(tree_text(*config), expected(".tree"));
}

TEST_P(CorpusTest, ConvertsIntoTheExpectedSettings) {
  Result<PipelineConfig> config = parse_pipeline_config(text(), true);
  ASSERT_TRUE(config) << config.error().to_string();
  EXPECT_EQ(settings_text(*config, true), expected(".settings"));
}

// Runs a text through the whole parser and, when it parses, through the
// setting conversion; a failure must still be a well-formed error.
void parse_everything(const std::string& text, bool support_escapes) {
  Result<PipelineConfig> config = parse_pipeline_config(text, support_escapes);
  if (config) {
    settings_text(*config, support_escapes);
    return;
  }
  const auto* error = config.error().cause<PipelineConfigError>();
  // These assertions return from this function alone, not from the test that called it, so callers
  // look at HasFatalFailure() afterwards.
  ASSERT_NE(error, nullptr);
  ASSERT_FALSE(error->text().empty());
  ASSERT_GE(error->line(), 1u);
  ASSERT_GE(error->column(), 1u);
  ASSERT_LE(error->line(), std::count(text.begin(), text.end(), '\n') + 1);
}

TEST_P(CorpusTest, TruncatedCopiesNeverCrash) {
  const std::string full = text();
  // Takes each proper prefix, from the empty text to one byte short of the whole, so cuts fall
  // inside tokens too. Even lengths run with escapes off and odd ones with them on.
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    parse_everything(full.substr(0, length), length % 2 == 1);
    if (HasFatalFailure()) return;
  }
}

// A small deterministic generator, the same on every platform.
class Mutator {
 public:
  // The + 1 gives seed 0 a state of 1. A zero state would stay zero through the shifts below and
  // yield the same draw for good.
  explicit Mutator(std::uint64_t seed) : state_(seed * 2654435761u + 1) {}

  // A xorshift step on unsigned 64-bit arithmetic, then a remainder: the result lies in 0 to bound
  // - 1, and a bound of 0 gives 0. The state advances in either case.
  std::size_t below(std::size_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return bound == 0 ? 0 : static_cast<std::size_t>(state_ % bound);
  }

  std::string mutate(std::string text) {
    // Among the pieces of syntax are a hash with a repeated key and bytes that are not valid UTF-8
    // by themselves: "\xe2" and "\x80" are parts of a longer sequence, whereas "\xc3\xa9" is a
    // whole character.
    static const std::vector<std::string> kTokens = {"{",
                                                     "}",
                                                     "[",
                                                     "]",
                                                     "(",
                                                     ")",
                                                     "\"",
                                                     "'",
                                                     "#",
                                                     "\r",
                                                     "\n",
                                                     "\t",
                                                     " ",
                                                     "=>",
                                                     "=~",
                                                     "!",
                                                     ",",
                                                     "/",
                                                     "\\",
                                                     "-",
                                                     ".",
                                                     "0",
                                                     "08",
                                                     "1.",
                                                     "if ",
                                                     "else ",
                                                     "elseif",
                                                     "not ",
                                                     " in ",
                                                     "xor ",
                                                     "nand ",
                                                     "id => x1 ",
                                                     "codec => json {} ",
                                                     "codec => line ",
                                                     "{ k1 => 1 k1 => 2 }",
                                                     "\xc3\xa9",
                                                     "\xe2",
                                                     "\x80"};
    std::size_t edits = 1 + below(3);
    for (std::size_t i = 0; i < edits; ++i) {
      // One more than the size, so that an edit may fall at the very end. insert and erase accept
      // that position; the two cases that need a byte there test for it first.
      std::size_t at = below(text.size() + 1);
      switch (below(4)) {
        case 0:  // insert a token
          text.insert(at, kTokens[below(kTokens.size())]);
          break;
        case 1:  // replace a byte by a token
          if (at < text.size()) text.replace(at, 1, kTokens[below(kTokens.size())]);
          break;
        case 2:  // delete a run
          text.erase(at, below(12));
          break;
        default:  // repeat a run somewhere else
          if (at < text.size()) {
            // Copies 1 to 40 bytes, fewer near the end of the text.
            std::string run = text.substr(at, 1 + below(40));
            text.insert(below(text.size() + 1), run);
          }
          break;
      }
    }
    return text;
  }

 private:
  std::uint64_t state_;
};

TEST_P(CorpusTest, MutatedCopiesNeverCrash) {
  const std::string full = text();
  std::uint64_t seed = 0;
  // The seed comes from the pipeline's name, so a rerun makes the same copies. The cast keeps
  // bytes above 127 from counting as negative where char is signed.
  for (char c : GetParam()) seed = seed * 31 + static_cast<unsigned char>(c);
  Mutator mutator(seed);
  for (int round = 0; round < 400; ++round) {
    // Each round starts again from the full text, not from the last copy, while the generator's
    // state runs on.
    std::string mutated = mutator.mutate(full);
    SCOPED_TRACE(mutated);
    parse_everything(mutated, round % 2 == 1);
    if (HasFatalFailure()) return;
  }
}

// The file stems become test names, which googletest limits to letters, digits and underscores, so
// a corpus file cannot be called "a-b.conf".
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, testing::ValuesIn(corpus_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace wick
