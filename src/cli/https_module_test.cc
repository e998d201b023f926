// The HTTPS module is loaded from beside the program when a command first
// sends a request (or at start when a CA file must be checked): a copy of
// the program without it still runs the commands that talk to no server,
// and a command that needs it fails clearly.
#include "api/https_module.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "core/testing/build_tree.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

class HttpsModuleTest : public ::testing::Test {
 protected:
  TestServer server;
  WickctlRunner wickctl;
  fs::path bin = wickctl.dir() / "bin";

  HttpsModuleTest() {
    fs::create_directories(bin);
    fs::copy_file(wickctl_program(), bin / "wickctl");
    wickctl.set_program(bin / "wickctl");
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", "wkt_t");
    server.on("GET", "/api/v1/hosts?limit=1000", json_reply(200, R"({"items": []})"));
  }

  std::string not_available() const {
    return "error: the HTTPS client is not available: cannot load " + (bin / kHttpsModuleFile).string() + ": ";
  }
};

TEST_F(HttpsModuleTest, CommandsWithoutRequestsRunWithoutTheModule) {
  EXPECT_EQ(wickctl.run({"--version"}).status, 0);
  const RunResult mib =
      wickctl.run({"mib", (fs::path(WICK_SOURCE_DIR) / "src/mib/testdata/mibs/IPV6-FLOW-LABEL-MIB.txt").string()});
  EXPECT_EQ(mib.status, 0) << mib.err;
  EXPECT_NE(mib.out.find("ipv6FlowLabelMIB  1.3.6.1.2.1.103"), std::string::npos) << mib.out;
}

TEST_F(HttpsModuleTest, ARequestWithoutTheModuleFailsBeforeSending) {
  const RunResult result = wickctl.run({"hosts"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind(not_available(), 0), 0u) << result.err;
  EXPECT_TRUE(server.requests().empty());
}

// A CA file is checked before any command runs, by the module's TLS code.
TEST_F(HttpsModuleTest, ACaFileWithoutTheModuleStopsEveryCommand) {
  wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
  const RunResult result = wickctl.run({"commands"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind(not_available(), 0), 0u) << result.err;
}

TEST_F(HttpsModuleTest, TheModuleBesideTheProgramIsLoaded) {
  fs::copy_file(wickctl_program().parent_path() / kHttpsModuleFile, bin / kHttpsModuleFile);
  wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
  const RunResult result = wickctl.run({"hosts"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace wick
