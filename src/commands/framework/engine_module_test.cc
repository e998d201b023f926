// The engine is loaded from beside the program when a command first
// compiles a plug-in or checks a journey script: a copy of the program
// without it fails that command clearly, before running or writing anything.
#include "engine/engine_module.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "api/https_module.h"
#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "commands/testing/journey_testdata.h"
#include "core/testing/build_tree.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Gives each test a copy of the program in a directory of its own, with the HTTPS module beside it
// but not the engine module, so a test decides whether there is an engine by copying it in.
class EngineModuleTest : public ::testing::Test {
 protected:
  TestServer server;
  // Stands before the paths below because members are initialized in order of declaration, and
  // each path is built from wickctl.dir().
  WickctlRunner wickctl;
  fs::path bin = wickctl.dir() / "bin";
  fs::path samples = wickctl.dir() / "good.lp";
  fs::path config = wickctl.dir() / "p.toml";

  EngineModuleTest() {
    fs::create_directories(bin);
    const fs::path built = wickctl_program().parent_path();
    fs::copy_file(wickctl_program(), bin / "wickctl");
    fs::copy_file(built / kHttpsModuleFile, bin / kHttpsModuleFile);
    wickctl.set_program(bin / "wickctl");
    wickctl.set_working_directory(wickctl.dir());
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", "wkt_t");
    wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    // A cache under the runner's own directory, so nothing cached elsewhere can stand in for a
    // compile.
    wickctl.set_env("XDG_CACHE_HOME", (wickctl.dir() / "cache").string());
    std::ofstream(samples) << "cpu,host=a n=1.5 1714564800000000000\n";
    std::ofstream(config) << "";
    const std::vector<std::uint8_t> module = testing::fixture_module("line_protocol_parser");
    // The path holds the version that parse() passes; the two must change together.
    server.on("GET", "/api/v1/catalog/telegraf/1.30.0/wasm/parsers",
              ScriptedReply{.status = 200, .body = std::string(module.begin(), module.end())});
  }

  // Ends at the colon, since the loader's own reason follows it; the tests compare it as a prefix
  // for that reason.
  std::string not_available() const {
    return "the JavaScript engine is not available: cannot load " + (bin / kEngineModuleFile).string() + ": ";
  }

  RunResult parse() {
    return wickctl.run(
        {"telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", config.string(), samples.string()});
  }
};

// rfind from position 0 can match at the start alone, so a result of 0 means the error begins with
// the expected text.
TEST_F(EngineModuleTest, APluginWithoutTheModuleFailsClearly) {
  const RunResult result = parse();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("error: compiling the module: " + not_available(), 0), 0u) << result.err;
  EXPECT_EQ(result.out, "");
}

// The missing journeys directory shows that the script check comes before the first write.
TEST_F(EngineModuleTest, AJourneyImportWithoutTheModuleWritesNothing) {
  std::ofstream(wickctl.dir() / "rec.json") << journey_testdata("plain_recording.json");
  const RunResult result = wickctl.run({"journey", "import-chrome", "search", "rec.json", "--owner", "web"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("error: " + not_available(), 0), 0u) << result.err;
  EXPECT_FALSE(fs::exists(wickctl.dir() / "journeys"));
}

// The counterpart of the failing runs: the same command passes once the engine file is copied in,
// so its absence was the one cause.
TEST_F(EngineModuleTest, TheModuleBesideTheProgramIsLoaded) {
  fs::copy_file(wickctl_program().parent_path() / kEngineModuleFile, bin / kEngineModuleFile);
  const RunResult result = parse();
  EXPECT_EQ(result.status, 0) << result.err;
  // The sample line comes back in the output, so the plug-in was really run and not just compiled.
  EXPECT_NE(result.out.find("cpu,host=a n=1.5 1714564800000000000\n"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace wick
