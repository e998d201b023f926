/*
 * Exercises the configuration code from TOML text through files on disk to the values of one run.
 * Refusals are mostly compared by their whole message, so a reworded error shows up here. File
 * cases work in a temporary directory handed over as `cwd`, or pass an absolute path with a `cwd`
 * that must not matter. The resolution cases share a fixture with two contexts and fill in the
 * environment themselves.
 */
#include "cli/config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"

namespace wick {
namespace {

// Mixes the table form with arrays of two and three values. The [contexts] header may follow
// [contexts.prod], as TOML lets a parent table be opened after its child, and the keys `comment`
// and `note` must do no harm.
TEST(ParseConfig, ReadsContextsInBothForms) {
  auto config = parse_config(R"(
current = "prod"
comment = "ignored"

[contexts.prod]
server = "https://prod.example"
token = "wkt_p"
ca_cert = "/etc/ca.pem"
note = "ignored too"

[contexts]
pair = ["https://pair.example", "wkt_2"]
triple = ["https://triple.example", "wkt_3", "/ca.pem"]
)");
  ASSERT_TRUE(config) << config.error().to_string();
  EXPECT_EQ(config->current, "prod");
  // Asserted before the lookups, because operator[] on the map would add an empty context for a
  // name that is not there.
  ASSERT_EQ(config->contexts.size(), 3u);
  EXPECT_EQ(config->contexts["prod"], (Ctx{"https://prod.example", "wkt_p", "/etc/ca.pem"}));
  EXPECT_EQ(config->contexts["pair"], (Ctx{"https://pair.example", "wkt_2", std::nullopt}));
  EXPECT_EQ(config->contexts["triple"].ca_cert, std::filesystem::path("/ca.pem"));
}

// Neither top-level key is required.
TEST(ParseConfig, EmptyTextIsAnEmptyConfiguration) {
  auto config = parse_config("");
  ASSERT_TRUE(config);
  EXPECT_EQ(*config, Config{});
}

// A dotted key or header of `segments` segments: a.a.a...
std::string dotted(int segments) {
  std::string key = "a";
  // Starts at 1 because the first segment is already there: three segments give a.a.a.
  for (int i = 1; i < segments; ++i) key += ".a";
  return key;
}

// The messages are those of parse_config itself, without the "reading" prefix that load_config
// adds. The 40 brackets and the dotted keys sit under names the reader ignores, which shows that
// depth counts there too. The oversized text is a single comment line of the limit plus 3 bytes,
// valid TOML that only its size rules out.
TEST(ParseConfig, Refusals) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"context without token", "[contexts.a]\nserver = \"s\"\n", "missing field `token`"},
      {"context without server", "[contexts.a]\ntoken = \"t\"\n", "missing field `server`"},
      {"array of one value", "[contexts]\na = [\"s\"]\n", "invalid length 1, expected struct Ctx with 3 elements"},
      {"empty array", "[contexts]\na = []\n", "invalid length 0, expected struct Ctx with 3 elements"},
      {"context as a string", "[contexts]\na = \"s\"\n", "invalid type: string \"s\", expected struct Ctx"},
      {"current as a number", "current = 5\n", "invalid type: integer `5`, expected a string"},
      {"contexts as an array", "contexts = []\n", "invalid type: sequence, expected a map"},
      {"token as a boolean", "[contexts.a]\nserver = \"s\"\ntoken = true\n",
       "invalid type: boolean `true`, expected a string"},
      {"NUL in a path", "[contexts.a]\nserver = \"s\"\ntoken = \"t\"\nca_cert = \"/etc/ca.pem\\u0000x\"\n",
       "path contains a NUL character"},
      {"NUL in a path of the array form", "[contexts]\na = [\"s\", \"t\", \"\\u0000\"]\n",
       "path contains a NUL character"},
      {"key of 40,000 segments", dotted(40000) + " = 1\n", "nesting deeper than 32 levels"},
      {"header of 40,000 segments", "[" + dotted(40000) + "]\n", "nesting deeper than 32 levels"},
      {"one level past the bound", dotted(33) + " = 1\n", "nesting deeper than 32 levels"},
      {"arrays nest too", "x = " + std::string(40, '[') + std::string(40, ']') + "\n", "nesting deeper than 32 levels"},
      {"text past the size bound", "# " + std::string(kConfigFileLimit, 'x') + "\n", "file is larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    auto config = parse_config(c.text);
    // Stops at the first text that is accepted, since there would be no error to compare.
    ASSERT_FALSE(config) << c.name;
    EXPECT_EQ(config.error().to_string(), c.message) << c.name;
  }
  // The value lies at depth 32, exactly the bound, and the unknown key is then ignored; together
  // with the refused 33 segments this pins the limit from both sides.
  auto at_bound = parse_config(dotted(32) + " = 1\n");
  EXPECT_TRUE(at_bound) << at_bound.error().to_string();
  auto syntax = parse_config("current = \n");
  ASSERT_FALSE(syntax);
  // Only the start is compared, as the column and description come from the TOML parser.
  EXPECT_TRUE(syntax.error().to_string().starts_with("TOML parse error at line 1, column"))
      << syntax.error().to_string();
}

// The contexts are added out of order to show the sorting: the empty name first, then
// acme.example, then b-2. The first two need quoted headers, the last does not, and the token
// carries a quote and a DEL so that both kinds of escape are used.
TEST(ConfigText, WritesCurrentThenContextsInNameOrder) {
  Config config;
  config.current = "acme.example";
  config.contexts["acme.example"] = Ctx{"https://acme.example", "wkt_a\"b\x7f", "/ca.pem"};
  config.contexts["b-2"] = Ctx{"https://b", "wkt_b", std::nullopt};
  config.contexts[""] = Ctx{"https://e", "wkt_e", std::nullopt};
  auto text = config_text(config);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "current = \"acme.example\"\n"
            "\n[contexts.\"\"]\nserver = \"https://e\"\ntoken = \"wkt_e\"\n"
            "\n[contexts.\"acme.example\"]\nserver = \"https://acme.example\"\ntoken = \"wkt_a\\\"b\\u007F\"\n"
            "ca_cert = \"/ca.pem\"\n"
            "\n[contexts.b-2]\nserver = \"https://b\"\ntoken = \"wkt_b\"\n");
  // Reading the text back must give an equal Config, so the quoting and the escapes lose nothing.
  auto back = parse_config(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, config);
}

TEST(ConfigText, LeavesOutUnsetCurrentAndFailsOnANonUtf8Path) {
  Config config;
  config.contexts["a"] = Ctx{"s", "t", std::nullopt};
  // Without `current` the text begins with the header, with no empty line before it.
  EXPECT_EQ(*config_text(config), "[contexts.a]\nserver = \"s\"\ntoken = \"t\"\n");
  // The byte 0xff does not occur in valid UTF-8.
  config.contexts["a"].ca_cert = std::filesystem::path("/\xff.pem");
  EXPECT_FALSE(config_text(config));
}

// A relative path is read from the run's working directory, given as `cwd`
// (here not the test program's own), and named as given.
TEST(LoadConfig, MissingFileUnknownKeysAndErrors) {
  TempDir dir;
  const std::filesystem::path& cwd = dir.path();
  auto missing = load_config("none.toml", cwd);
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, Config{});

  // The same file name that is absent above now exists but lacks a token, so the result must be an
  // error and not an empty configuration.
  WickctlRunner::write_file(cwd / "config.toml", "[contexts.a]\nserver = \"s\"\n");
  auto bad = load_config("config.toml", cwd);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "reading config.toml: missing field `token`");

  WickctlRunner::write_file(cwd / "config.toml", "current = \"\xff\"\n");
  auto not_utf8 = load_config("config.toml", cwd);
  ASSERT_FALSE(not_utf8);
  EXPECT_TRUE(not_utf8.error().to_string().starts_with("reading config.toml: "));

  // /dev/zero never reaches an end, so this returns only because the read itself is bounded. The
  // path is absolute, so the `cwd` of /nowhere has no effect.
  std::filesystem::create_symlink("/dev/zero", cwd / "endless.toml");
  auto endless = load_config(cwd / "endless.toml", "/nowhere");
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().to_string(), "reading " + (cwd / "endless.toml").string() + ": file is larger than 1 MiB");

  // A directory can be opened for reading, but reading from it fails, so it must not pass for a
  // missing file.
  auto directory = load_config(cwd, "/nowhere");
  ASSERT_FALSE(directory);
  EXPECT_TRUE(directory.error().to_string().starts_with("reading " + cwd.string() + ": "));

  // An empty path names no file, wherever the run is.
  auto empty = load_config("", cwd);
  // Joined to `cwd`, the empty path would name the directory itself and fail as the directory
  // above does.
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Config{});
}

TEST(SaveConfig, DropsUnknownKeysAndWritesOwnerOnly) {
  TempDir dir;
  // The directory `new` does not exist yet, so the save has to create it. This absolute path is
  // where the relative one given to save_config must end up.
  std::filesystem::path path = dir.path() / "new" / "config.toml";
  WickctlRunner::write_file(dir.path() / "old.toml", "[contexts.a]\nserver = \"s\"\ntoken = \"t\"\ncomment = \"x\"\n");
  auto config = load_config("old.toml", dir.path());
  ASSERT_TRUE(config);
  ASSERT_TRUE(save_config(*config, "new/config.toml", dir.path()));
  EXPECT_EQ(WickctlRunner::read_file(path), "[contexts.a]\nserver = \"s\"\ntoken = \"t\"\n");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Every stored token is in a configuration temporary file: those that
// killed writes left go with the next save, others' stay.
TEST(SaveConfig, RemovesTheTemporaryFilesOfKilledSaves) {
  TempDir dir;
  const std::filesystem::path path = dir.path() / "config.toml";
  // The first two names are leftovers of config.toml and must go; the third belongs to other.toml
  // in the same directory and must survive.
  for (const char* name : {".config.toml.abcdefghij12.tmp", "config.toml.tmp", ".other.toml.abcdefghij12.tmp"}) {
    WickctlRunner::write_file(dir.path() / name, "token = \"wkt_secret\"\n");
  }
  ASSERT_TRUE(save_config(Config{}, path, "/nowhere"));
  EXPECT_EQ(tree_entries(dir.path()), (std::vector<std::string>{".other.toml.abcdefghij12.tmp", "config.toml"}));
}

// A regular file stands where the directory should be, so the save fails with the system's "Not a
// directory". The message keeps the relative path as given, without the temporary directory in
// front.
TEST(SaveConfig, FailureNamesThePath) {
  TempDir dir;
  WickctlRunner::write_file(dir.path() / "file", "");
  auto saved = save_config(Config{}, "file/config.toml", dir.path());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().to_string(), "writing file/config.toml: Not a directory (os error 20)");
}

// The path is filled in, so it is the flag alone that causes the refusal, before /nowhere is ever
// used.
TEST(SaveConfig, RefusesTheRelativeFallbackLocation) {
  Environment env;
  env.config_path = ".config/wickctl/config.toml";
  env.config_path_writable = false;
  auto saved = save_config(Config{}, env, "/nowhere");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().to_string(), "no configuration location: set HOME or WICKCTL_CONFIG");
}

// The second context has no CA file; merging the fields would wrongly keep /ca.pem from the first.
TEST(InsertContext, ReplacesWholeAndMakesCurrent) {
  Config config;
  insert_context(config, "a", Ctx{"s1", "t1", "/ca.pem"});
  insert_context(config, "a", Ctx{"s2", "t2", std::nullopt});
  EXPECT_EQ(config.current, "a");
  EXPECT_EQ(config.contexts.size(), 1u);
  EXPECT_EQ(config.contexts["a"], (Ctx{"s2", "t2", std::nullopt}));
}

// `cur` has a CA file and `other` has none, so a value borrowed from the wrong context is noticed.
// GoogleTest builds a new fixture for each case, so changes to `config` and `env` do not carry
// over.
class Resolution : public ::testing::Test {
 protected:
  Resolution() {
    config.current = "cur";
    config.contexts["cur"] = Ctx{"https://cur", "wkt_cur", "/cur.pem"};
    config.contexts["other"] = Ctx{"https://other", "wkt_other", std::nullopt};
  }
  Config config;
  Environment env;
};

TEST_F(Resolution, CurrentContextWithoutEnvironment) {
  auto st = resolve_server_and_token(config, std::nullopt, env);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->server, "https://cur");
  EXPECT_EQ(st->token, "wkt_cur");
  EXPECT_EQ(resolve_ca_cert(config, std::nullopt, env), std::filesystem::path("/cur.pem"));
}

// The environment holds a token and a CA file but no server, so the server must still come from
// the context named, `other`, and not from the current one.
TEST_F(Resolution, EnvironmentWinsFieldByField) {
  env.token = "wkt_env";
  env.ca_cert = "/env.pem";
  auto st = resolve_server_and_token(config, "other", env);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->server, "https://other");
  EXPECT_EQ(st->token, "wkt_env");
  EXPECT_EQ(resolve_ca_cert(config, "other", env), std::filesystem::path("/env.pem"));
  // With the environment empty, `other` has no CA file to offer, and /cur.pem of the current
  // context must not step in.
  EXPECT_EQ(resolve_ca_cert(config, "other", Environment{}), std::nullopt);
}

// The environment could supply both values, yet the unknown name still fails. The CA lookup for
// the same name gives nothing instead of an error, and does not turn to the current context.
TEST_F(Resolution, ExplicitMissingContextFailsEvenWithEnvironment) {
  env.server = "https://env";
  env.token = "wkt_env";
  auto st = resolve_server_and_token(config, "nope", env);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().to_string(), "no context nope");
  EXPECT_EQ(resolve_ca_cert(config, "nope", Environment{}), std::nullopt);
}

// Nobody asked for `gone` in this run, so resolving succeeds with both fields unset, just as it
// does for an empty configuration.
TEST_F(Resolution, CurrentNamingAMissingContextMeansNone) {
  config.current = "gone";
  auto st = resolve_server_and_token(config, std::nullopt, env);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->server, std::nullopt);
  EXPECT_EQ(st->token, std::nullopt);
  auto empty = resolve_server_and_token(Config{}, std::nullopt, env);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->server, std::nullopt);
}

}  // namespace
}  // namespace wick
