/*
 * Runs the pure text edits over tables of small inputs and compares whole output texts, so a stray
 * blank line or carriage return fails a row. Each test builds its rows, then passes them one by
 * one to the function it covers; the rows share nothing but the two constant reply blocks, so
 * their order is free. The two edits that can refuse are checked for the exact message as well as
 * for the new text.
 */
#include "commands/agent/enroll/host_file_edits.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Expected texts are built by appending this same constant, which also checks that the block comes
// through byte for byte. It holds config.string, an owned setting, and rows using it still
// succeed: only the file's own lines can cause that refusal.
const std::string kSettings = "# BEGIN glimmerwick\nconfig.string: x\n# END glimmerwick\n";
// Sets one variable only, yet rows below expect RUBYOPT and SSL_CERT_FILE lines to go too: what is
// dropped does not depend on which variables this block sets.
const std::string kEnvBlock = "# BEGIN glimmerwick\nGLIMMERWICK_CONFIG_URL=u\n# END glimmerwick\n";

// A row for an edit that cannot fail.
struct TextCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(ReplaceManagedBlock, KeepsTheOperatorsLinesInOrder) {
  // Markers match by their beginning, so the "x" and "y" after them do not matter. In the restart
  // row one END closes both BEGIN lines; if blocks nested, "b" would still be inside and be lost.
  const std::vector<TextCase> cases = {
      {"empty text", "", ""},
      {"no block: LF ends, final LF added", "a\r\nb\nc", "a\nb\nc\n"},
      {"a lone CR stays", "a\rb\n", "a\rb\n"},
      {"block between lines", "a\n# BEGIN glimmerwick x\nold\n# END glimmerwick y\nb\n", "a\nb\n"},
      {"several blocks", "# BEGIN glimmerwick\n1\n# END glimmerwick\na\n# BEGIN glimmerwick\n2\n# END glimmerwick\n",
       "a\n"},
      {"BEGIN inside a block restarts it", "# BEGIN glimmerwick\n# BEGIN glimmerwick\nx\n# END glimmerwick\nb\n",
       "b\n"},
      {"END outside a block is ordinary", "# END glimmerwick\na\n", "# END glimmerwick\na\n"},
      {"indented marker is ordinary", "  # BEGIN glimmerwick\na\n", "  # BEGIN glimmerwick\na\n"},
      {"unterminated block runs to the end", "a\n# BEGIN glimmerwick\nb\nc\n", "a\n"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(replace_managed_block(c.in), c.out) << c.name;
}

TEST(HasUnterminatedBlock, FindsABeginWithoutEnd) {
  // What counts is the state at the end of the text: the fifth row has a complete block first, so
  // finding some END line is not enough. Its last BEGIN also lacks a line feed and must still be
  // seen.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},
      {"a\n", false},
      {"# BEGIN glimmerwick\n# END glimmerwick\n", false},
      {"# BEGIN glimmerwick\nx\n", true},
      {"# BEGIN glimmerwick\n# END glimmerwick\n# BEGIN glimmerwick", true},
      {"# END glimmerwick\n", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(has_unterminated_block(text), expected) << text;
}

struct EditCase {
  const char* name;
  std::string in;
  std::string block;
  std::string out;    // the new text, when `error` is empty
  // Selects the branch in the loops: a refusal row left with an empty message would be run as an
  // expected success, and `out` is not compared when this is set.
  std::string error;  // the refusal
};

TEST(ApplyLogstashSettings, PutsTheBlockAfterTheOperatorsSettings) {
  // Compared whole, so a change to the list of owned settings or its order has to be made here
  // too.
  const std::string nested =
      "logstash.yml has a nested path: map; write its settings flat (path.\u2026) so Glimmerwick can own "
      "path.config, config.string, config.reload.automatic, config.reload.interval, config.support_escapes";
  // The blank line is added unless the kept text is empty or already ends in two line feeds: "a:
  // 1\n\n" gains nothing, while "\n" has only one and becomes "\n\n". Keys are checked with the
  // old block left out; otherwise the path.config of an earlier enrollment would refuse the next
  // one.
  const std::vector<EditCase> cases = {
      {"CR LF file, no block", "node.name: a\r\nhttp.port: 9600\r\n", kSettings,
       "node.name: a\nhttp.port: 9600\n\n" + kSettings, ""},
      {"already ends in a blank line", "a: 1\n\n", kSettings, "a: 1\n\n" + kSettings, ""},
      {"empty file gives the block alone", "", kSettings, kSettings, ""},
      {"one empty line", "\n", kSettings, "\n\n" + kSettings, ""},
      {"re-enrolling replaces the old block, keeps lines before and after",
       "a: 1\n# BEGIN glimmerwick\nold: 1\n# END glimmerwick\nb: 2\n", kSettings, "a: 1\nb: 2\n\n" + kSettings, ""},
      {"owned setting with a trailing comment", "path.config: /x # mine\n", kSettings, "",
       "path.config is set in logstash.yml; remove it, Glimmerwick sets it"},
      {"owned setting in double quotes", "\"config.string\": x\n", kSettings, "",
       "config.string is set in logstash.yml; remove it, Glimmerwick sets it"},
      {"owned setting in single quotes", "'config.reload.automatic': true\n", kSettings, "",
       "config.reload.automatic is set in logstash.yml; remove it, Glimmerwick sets it"},
      {"indented owned setting passes", "  path.config: /x\n", kSettings, "  path.config: /x\n\n" + kSettings, ""},
      {"commented owned setting passes", "#path.config: /x\n", kSettings, "#path.config: /x\n\n" + kSettings, ""},
      {"nested path map", "path:\n  config: /x\n", kSettings, "", nested},
      {"path with a plain value is refused too", "path: /x\n", kSettings, "", nested},
      {"other path. and config. keys pass", "path.data: /d\nconfig.debug: true\n", kSettings,
       "path.data: /d\nconfig.debug: true\n\n" + kSettings, ""},
      {"the first offending line decides", "config.support_escapes: true\npath:\n", kSettings, "",
       "config.support_escapes is set in logstash.yml; remove it, Glimmerwick sets it"},
      {"owned setting inside the old block is no offence", "# BEGIN glimmerwick\npath.config: /x\n# END glimmerwick\n",
       kSettings, kSettings, ""},
      {"unterminated block in the file is refused, not cut short", "a: 1\n# BEGIN glimmerwick\nb: 2\n", kSettings, "",
       "unterminated managed block"},
      {"unterminated block in the reply is refused", "a: 1\n", "# BEGIN glimmerwick\nx: 1\n", "",
       "unterminated managed block"},
  };
  for (const EditCase& c : cases) {
    auto result = apply_logstash_settings(c.in, c.block);
    if (c.error.empty()) {
      // Must be an ASSERT: it leaves the test before the dereference below can touch a failed
      // result. The streamed error() is evaluated only when the check fails.
      ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
      EXPECT_EQ(*result, c.out) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().to_string(), c.error) << c.name;
    }
  }
}

TEST(ApplyEnvironmentBlock, DropsManagedVariablesAndAppendsTheBlock) {
  // In the mixed row JAVA_HOME loses its CR, three managed lines go, and LS_OPTS=x gains a line
  // feed so that the block starts on its own line. The block "X=1\r\nY=2" gets no such treatment
  // and keeps its CR and its open end.
  const std::vector<EditCase> cases = {
      {"missing file gives the block alone", "", kEnvBlock, kEnvBlock, ""},
      {"no kept lines gives the block alone", "GLIMMERWICK_CONFIG_URL=old\n", kEnvBlock, kEnvBlock, ""},
      {"operator lines stay, managed ones go",
       "JAVA_HOME=/j\r\nexport GLIMMERWICK_CONFIG_URL=o\n  RUBYOPT=-W0\nexport export SSL_CERT_FILE=/c\nLS_OPTS=x",
       kEnvBlock, "JAVA_HOME=/j\nLS_OPTS=x\n" + kEnvBlock, ""},
      {"near misses stay", "export  RUBYOPT=a\nRUBYOPT =b\n#RUBYOPT=c\n", kEnvBlock,
       "export  RUBYOPT=a\nRUBYOPT =b\n#RUBYOPT=c\n" + kEnvBlock, ""},
      {"old block replaced, no separator added", "A=1\n# BEGIN glimmerwick\nX=1\n# END glimmerwick\nB=2\n", kEnvBlock,
       "A=1\nB=2\n" + kEnvBlock, ""},
      {"block appended unchanged", "A=1\n", "X=1\r\nY=2", "A=1\nX=1\r\nY=2", ""},
      {"unterminated block in the file", "A=1\n# BEGIN glimmerwick\nB=2\n", kEnvBlock, "",
       "unterminated managed block"},
      {"unterminated block in the reply", "A=1\n", "# BEGIN glimmerwick\nX=1\n", "", "unterminated managed block"},
  };
  for (const EditCase& c : cases) {
    auto result = apply_environment_block(c.in, c.block);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
      EXPECT_EQ(*result, c.out) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().to_string(), c.error) << c.name;
    }
  }
}

TEST(IsUnmanagedEnvLine, RecognisesTheManagedVariables) {
  // True means the line is kept, hence true for an empty one. "export export " is passed over, but
  // a second blank after "export" makes the line a near miss, as does a blank before '='.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"GLIMMERWICK_CONFIG_URL=x", false},
      {"export GLIMMERWICK_CONFIG_URL=x", false},
      {"  RUBYOPT=x", false},
      {"export export SSL_CERT_FILE=x", false},
      {"\texport RUBYOPT=", false},
      {"export  RUBYOPT=x", true},
      {"RUBYOPT =x", true},
      {"#RUBYOPT=x", true},
      {"RUBYOPTS=x", true},
      {"", true},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(is_unmanaged_env_line(line), expected) << line;
}

struct FindCase {
  const char* name;
  std::string in;
  // Empty when no line matches; a line with nothing after '=' gives an empty string instead, and
  // the two compare unequal.
  std::optional<std::string> found;
};

TEST(ConfigUrlFromEnv, TakesTheFirstUrlLine) {
  // Narrower than is_unmanaged_env_line: an "export" line counts as managed there but yields no
  // URL here.
  const std::vector<FindCase> cases = {
      {"blanks around the line", "A=1\n  GLIMMERWICK_CONFIG_URL=https://h/x/pipeline.conf  \r\n",
       "https://h/x/pipeline.conf"},
      {"quotes kept", "GLIMMERWICK_CONFIG_URL=\"u\"\n", "\"u\""},
      {"first line wins", "GLIMMERWICK_CONFIG_URL=a\nGLIMMERWICK_CONFIG_URL=b\n", "a"},
      {"export lines are not matched", "export GLIMMERWICK_CONFIG_URL=a\n", std::nullopt},
      {"empty value", "GLIMMERWICK_CONFIG_URL=\n", ""},
      {"none", "A=1\n", std::nullopt},
  };
  for (const FindCase& c : cases) {
    auto found = config_url_from_env(c.in);
    // The view points into `c.in`, which outlives it; the copy gives both sides the same optional
    // type.
    EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, c.found) << c.name;
  }
}

TEST(StripVectorConfigLines, KeepsEveryOtherLine) {
  // The name must be followed directly by '=', so VECTOR_CONFIGX stays.
  const std::vector<TextCase> cases = {
      {"old lines dropped", "A=1\nVECTOR_CONFIG=/old\n  VECTOR_CONFIG=x\n", "A=1\n"},
      {"CR LF and a last line without LF", "A=1\r\nB=2", "A=1\nB=2\n"},
      {"VECTOR_CONFIGX stays", "VECTOR_CONFIGX=1\n", "VECTOR_CONFIGX=1\n"},
      {"commented line stays", "#VECTOR_CONFIG=1\n", "#VECTOR_CONFIG=1\n"},
      {"empty", "", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(strip_vector_config_lines(c.in), c.out) << c.name;
  // Begins with the very prefix that stripping removes and brings its own line feed, so stripping
  // a file and then appending this leaves exactly one such line.
  EXPECT_EQ(vector_config_env_line(), "VECTOR_CONFIG=/etc/vector/glimmerwick.toml\n");
}

}  // namespace
}  // namespace wick
