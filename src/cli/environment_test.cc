/*
 * Runs capture_environment on made-up variables and compares the paths, the overrides and the
 * writable flag it derives; located_in is checked by itself. The lookups are built from maps by
 * variables(), so the variables of the process running the tests play no part. Where a test loops
 * over a table, the failure message carries the case's name or path.
 */
#include "cli/environment.h"

#include <map>

#include <gtest/gtest.h>

#include "core/testing/variables.h"

namespace wick {
namespace {

TEST(Environment, ConfigurationPathAndCacheDirectory) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> vars;
    const char* config;
    const char* cache;
    bool writable;
  };
  // WICKCTL_CONFIG moves the configuration file alone: in the first case the cache still comes
  // from HOME, as /h/.cache/wickctl. In the last one the path is empty and yet writable, because
  // the flag asks whether WICKCTL_CONFIG is set, not whether it holds anything.
  const Case cases[] = {
      {"WICKCTL_CONFIG wins",
       {{"WICKCTL_CONFIG", "/c.toml"}, {"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}},
       "/c.toml",
       "/h/.cache/wickctl",
       true},
      {"XDG directories",
       {{"XDG_CONFIG_HOME", "/x"}, {"XDG_CACHE_HOME", "/y"}, {"HOME", "/h"}},
       "/x/wickctl/config.toml",
       "/y/wickctl",
       true},
      {"HOME only", {{"HOME", "/h"}}, "/h/.config/wickctl/config.toml", "/h/.cache/wickctl", true},
      {"empty XDG counts as unset",
       {{"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", ""}, {"HOME", "/h"}},
       "/h/.config/wickctl/config.toml",
       "/h/.cache/wickctl",
       true},
      {"nothing set: relative and not writable", {}, ".config/wickctl/config.toml", ".cache/wickctl", false},
      {"empty WICKCTL_CONFIG is taken as it is", {{"WICKCTL_CONFIG", ""}}, "", ".cache/wickctl", true},
  };
  for (const Case& c : cases) {
    Environment env = capture_environment(variables(c.vars));
    EXPECT_EQ(env.config_path, std::filesystem::path(c.config)) << c.name;
    EXPECT_EQ(env.cache_dir, std::filesystem::path(c.cache)) << c.name;
    EXPECT_EQ(env.config_path_writable, c.writable) << c.name;
  }
}

TEST(Environment, ServerTokenAndCaOverrides) {
  // The CA path holds the byte 0xff, which is not valid UTF-8, and must still come through
  // unchanged.
  Environment set = capture_environment(
      variables({{"WICKCTL_SERVER", "https://s"}, {"WICKCTL_TOKEN", "wkt_t"}, {"WICKCTL_CA_CERT", "/ca\xff.pem"}}));
  EXPECT_EQ(set.server, "https://s");
  EXPECT_EQ(set.token, "wkt_t");
  EXPECT_EQ(set.ca_cert, std::filesystem::path("/ca\xff.pem"));
  EXPECT_EQ(set.poll_interval, std::chrono::seconds(2));

  Environment empty =
      capture_environment(variables({{"WICKCTL_SERVER", ""}, {"WICKCTL_TOKEN", ""}, {"WICKCTL_CA_CERT", ""}}));
  EXPECT_EQ(empty.server, std::nullopt);
  EXPECT_EQ(empty.token, std::nullopt);
  EXPECT_EQ(empty.ca_cert, std::nullopt);

  // 0xff occurs nowhere in UTF-8, and 0xc3 opens a two-byte sequence that ends here without its
  // second byte.
  Environment not_utf8 =
      capture_environment(variables({{"WICKCTL_SERVER", "https://\xff"}, {"WICKCTL_TOKEN", "wkt_\xc3"}}));
  EXPECT_EQ(not_utf8.server, std::nullopt);
  EXPECT_EQ(not_utf8.token, std::nullopt);
}

// A path from the environment is found where the run would find it from
// its working directory; an empty one stays empty, naming no file (a
// directory in its place would be opened instead).
TEST(Environment, LocatedInTheRunsWorkingDirectory) {
  const std::filesystem::path cwd = "/runs/here";
  struct Case {
    const char* path;
    const char* located;
  };
  // The join does not fold "..", so ../ca.pem is expected as /runs/here/../ca.pem and not as
  // /runs/ca.pem.
  const Case cases[] = {
      {"config.toml", "/runs/here/config.toml"},
      {".cache/wickctl", "/runs/here/.cache/wickctl"},
      {"../ca.pem", "/runs/here/../ca.pem"},
      {"/etc/ca.pem", "/etc/ca.pem"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(located_in(cwd, c.path), std::filesystem::path(c.located)) << c.path;
}

}  // namespace
}  // namespace wick
