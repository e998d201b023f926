// The engine is loaded from beside the program when a command first
// compiles a plug-in: a copy of the program without it fails that command
// clearly, before running anything of the module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/https_module.h"
#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "engine/engine_module.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Sets up a private copy of the program with the HTTPS module beside it but without the engine
// module, so each test decides whether the engine can be found.
class EngineModuleTest : public ::testing::Test {
 protected:
  TestServer server;
  WickctlRunner wickctl;
  // The paths are built from wickctl.dir(), so they have to be declared after wickctl.
  fs::path bin = wickctl.dir() / "bin";
  fs::path samples = wickctl.dir() / "good.lp";
  fs::path config = wickctl.dir() / "p.toml";

  EngineModuleTest() {
    fs::create_directories(bin);
    const fs::path built = fs::path(WICKCTL_BIN).parent_path();
    fs::copy_file(WICKCTL_BIN, bin / "wickctl");
    // Needed in both tests, because the plug-in module is downloaded before it can be compiled.
    fs::copy_file(built / kHttpsModuleFile, bin / kHttpsModuleFile);
    wickctl.set_program(bin / "wickctl");
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", "wkt_t");
    wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    // A cache in the test's own directory keeps the run independent of modules stored by other
    // runs.
    wickctl.set_env("XDG_CACHE_HOME", (wickctl.dir() / "cache").string());
    std::ofstream(samples) << "cpu,host=a n=1.5 1714564800000000000\n";
    std::ofstream(config) << "";
    const std::vector<std::uint8_t> module = testing::fixture_module("line_protocol_parser");
    server.on("GET", "/api/v1/catalog/telegraf/1.30.0/wasm/parsers",
              ScriptedReply{.status = 200, .body = std::string(module.begin(), module.end())});
  }

  RunResult parse() {
    return wickctl.run({"telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", config.string(),
                        samples.string()});
  }
};

TEST_F(EngineModuleTest, APluginWithoutTheModuleFailsClearly) {
  const RunResult result = parse();
  EXPECT_EQ(result.status, 1);
  // Stops at the colon, leaving the reason for the failed load open.
  const std::string expected =
      "the JavaScript engine is not available: cannot load " + (bin / kEngineModuleFile).string() + ": ";
  // Searching backwards from position 0 can match at the start only, so this tests for a prefix.
  EXPECT_EQ(result.err.rfind("error: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST_F(EngineModuleTest, TheModuleBesideTheProgramIsLoaded) {
  // This copy is the only difference from the set-up of the failing test.
  fs::copy_file(fs::path(WICKCTL_BIN).parent_path() / kEngineModuleFile, bin / kEngineModuleFile);
  const RunResult result = parse();
  EXPECT_EQ(result.status, 0) << result.err;
  // Searched for rather than compared, because the output also has a heading and a summary line.
  EXPECT_NE(result.out.find("cpu,host=a n=1.5 1714564800000000000\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace wick
