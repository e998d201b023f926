// The Debian package of the optimised program, unpacked into a scratch root
// with `dpkg -x` and run from there through its link in usr/bin: what it
// installs, what it declares, and that the program finds its modules in its
// own directory (usr/lib/wickctl), and only there.
//
// The package is the file WICK_PACKAGE names (`./dev test` makes it and sets
// the variable); without one the tests are skipped.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/https_module.h"
#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "core/client_version.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// The program of that name on the PATH; empty when there is none.
fs::path program_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

class InstalledPackageTest : public ::testing::Test {
 protected:
  WickctlRunner wickctl;
  fs::path package;
  fs::path root = wickctl.dir() / "root";
  fs::path link = root / "usr/bin/wickctl";
  fs::path lib = root / "usr/lib/wickctl";

  void SetUp() override {
    const char* named = std::getenv("WICK_PACKAGE");
    if (!named || !*named) GTEST_SKIP() << "no package to check: WICK_PACKAGE names one (./dev test sets it)";
    package = named;
    ASSERT_TRUE(fs::is_regular_file(package)) << package;
    ASSERT_EQ(dpkg({"-x", package.string(), root.string()}).status, 0);
    wickctl.set_program(link);
  }

  // dpkg with these arguments; its output in `out`.
  RunResult dpkg(const std::vector<std::string>& args) const {
    WickctlRunner runner;
    const fs::path program = program_on_path("dpkg");
    EXPECT_FALSE(program.empty()) << "dpkg is not on the PATH";
    runner.set_program(program);
    return runner.run(args);
  }

  std::string field(const std::string& name) const {
    std::string value = dpkg({"--field", package.string(), name}).out;
    while (value.ends_with('\n')) value.pop_back();
    return value;
  }
};

TEST_F(InstalledPackageTest, TheProgramItsModulesTheLinkAndItsDocuments) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_directory()) {
      entries.push_back(entry.path().lexically_relative(root).string());
    }
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries,
            (std::vector<std::string>{"usr/bin/wickctl", "usr/lib/wickctl/wickctl", "usr/lib/wickctl/wickctl-engine.so",
                                      "usr/lib/wickctl/wickctl-https.so", "usr/share/doc/wickctl/IMPORTERS.md.gz",
                                      "usr/share/doc/wickctl/README.md.gz", "usr/share/doc/wickctl/changelog.gz",
                                      "usr/share/doc/wickctl/copyright", "usr/share/lintian/overrides/wickctl",
                                      "usr/share/man/man1/wickctl.1.gz"}));
  ASSERT_TRUE(fs::is_symlink(link));
  // Relative, so that the tree works wherever it is unpacked.
  EXPECT_EQ(fs::read_symlink(link), "../lib/wickctl/wickctl");
  // Compressed as Debian does it (gzip -9n): no file name, no time stamp.
  for (const char* document : {"usr/share/doc/wickctl/README.md.gz", "usr/share/doc/wickctl/IMPORTERS.md.gz",
                               "usr/share/doc/wickctl/changelog.gz", "usr/share/man/man1/wickctl.1.gz"}) {
    const std::string bytes = WickctlRunner::read_file(root / document);
    ASSERT_GE(bytes.size(), 10u) << document;
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x1f\x8b\x08", 3)) << document;
    EXPECT_EQ(bytes[3] & 0x08, 0) << document << ": a file name is stored";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << document << ": a time stamp is stored";
  }
  const std::string copyright = WickctlRunner::read_file(root / "usr/share/doc/wickctl/copyright");
  EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
}

TEST_F(InstalledPackageTest, ControlFieldsAndNoMaintainerScripts) {
  std::string version(kClientVersion);
  std::replace(version.begin(), version.end(), '-', '~');
  EXPECT_EQ(field("Package"), "wickctl");
  EXPECT_EQ(field("Version"), version);
  EXPECT_EQ(package.filename(), "wickctl_" + version + "_" + field("Architecture") + ".deb");
  // Read from the modules' libraries: the HTTPS stack and the JavaScript
  // engine, which the program itself does not link.
  const std::string depends = field("Depends");
  EXPECT_NE(depends.find("libcurl"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libmozjs-"), std::string::npos) << depends;

  const fs::path control = wickctl.dir() / "control";
  ASSERT_EQ(dpkg({"--control", package.string(), control.string()}).status, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(control)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"control", "md5sums"}));
}

TEST_F(InstalledPackageTest, RunsThroughTheLink) {
  const RunResult version = wickctl.run({"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "wickctl " + std::string(kClientVersion) + " (" + std::string(kClientCommit) + ")\n");

  const RunResult mib =
      wickctl.run({"mib", (fs::path(WICK_SOURCE_DIR) / "src/mib/testdata/mibs/IPV6-FLOW-LABEL-MIB.txt").string()});
  EXPECT_EQ(mib.status, 0) << mib.err;
  EXPECT_NE(mib.out.find("ipv6FlowLabelMIB  1.3.6.1.2.1.103"), std::string::npos) << mib.out;

  TestServer server;
  server.on("GET", "/api/v1/hosts?limit=1000", json_reply(200, R"({"items": [{"name": "web-01"}]})"));
  wickctl.set_env("WICKCTL_SERVER", server.url());
  wickctl.set_env("WICKCTL_TOKEN", "wkt_t");
  wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
  const RunResult hosts = wickctl.run({"hosts"});
  EXPECT_EQ(hosts.status, 0) << hosts.err;
  EXPECT_NE(hosts.out.find("web-01"), std::string::npos) << hosts.out;
  EXPECT_EQ(server.requests().size(), 1u);
}

// A module beside the link is not the program's: only usr/lib/wickctl is
// searched, and without the module there the command fails clearly.
TEST_F(InstalledPackageTest, AMissingModuleIsNotLookedForBesideTheLink) {
  fs::rename(lib / kHttpsModuleFile, link.parent_path() / kHttpsModuleFile);
  TestServer server;
  wickctl.set_env("WICKCTL_SERVER", server.url());
  wickctl.set_env("WICKCTL_TOKEN", "wkt_t");
  const RunResult result = wickctl.run({"hosts"});
  EXPECT_EQ(result.status, 1);
  const std::string expected =
      "error: the HTTPS client is not available: cannot load " + (lib / kHttpsModuleFile).string() + ": ";
  EXPECT_EQ(result.err.rfind(expected, 0), 0u) << result.err;
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace wick
