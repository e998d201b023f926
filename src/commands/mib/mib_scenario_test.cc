// `wickctl mib` end to end on the standard modules beside the project.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"

namespace wick {
namespace {

const std::string kMibs = std::string(WICK_SOURCE_DIR) + "/src/mib/testdata/mibs/";

std::vector<std::string> if_mib_files() {
  std::vector<std::string> files;
  for (const char* m : {"SNMPv2-SMI", "SNMPv2-TC", "SNMPv2-CONF", "IANAifType-MIB", "SNMPv2-MIB", "IF-MIB"}) {
    files.push_back(kMibs + m + ".txt");
  }
  return files;
}

TEST(MibCommandLine, TelegrafOptionsForChosenObjects) {
  WickctlRunner runner;
  std::vector<std::string> args = {"mib", "--telegraf", "--object", "sysUpTime", "--object", "ifTable"};
  for (const std::string& f : if_mib_files()) args.push_back(f);
  const RunResult r = runner.run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string head =
      "[[spec.instances.\"inputs.snmp\".options.field]]\n"
      "name = \"sysUpTime\"\n"
      "oid = \"1.3.6.1.2.1.1.3.0\"\n"
      "# TimeTicks\n"
      "\n"
      "[[spec.instances.\"inputs.snmp\".options.table]]\n"
      "name = \"ifTable\"\n"
      "oid = \"1.3.6.1.2.1.2.2\"\n"
      "index_as_tag = true\n"
      "\n"
      "[[spec.instances.\"inputs.snmp\".options.table.field]]\n"
      "name = \"ifDescr\"\n"
      "oid = \"1.3.6.1.2.1.2.2.1.2\"\n"
      "is_tag = true\n"
      "# DisplayString (SIZE (0..255))\n"
      "\n";
  // ifIndex is read-only in IF-MIB, so it is polled too.
  EXPECT_EQ(r.out.substr(0, r.out.find("[[spec.instances.\"inputs.snmp\".options.table.field]]")),
            head.substr(0, head.find("[[spec.instances.\"inputs.snmp\".options.table.field]]")));
  EXPECT_NE(r.out.find("name = \"ifIndex\"\noid = \"1.3.6.1.2.1.2.2.1.1\"\n# InterfaceIndex\n\n"), std::string::npos);
  EXPECT_NE(
      r.out.find("name = \"ifPhysAddress\"\noid = \"1.3.6.1.2.1.2.2.1.6\"\nconversion = \"hwaddr\"\n# PhysAddress\n\n"),
      std::string::npos);
}

TEST(MibCommandLine, UsageErrorsComeBeforeAnyWarningOrOutput) {
  WickctlRunner runner;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      // IF-MIB alone leaves names unresolved; the usage error still comes first and alone.
      {{"mib", "--telegraf", kMibs + "IF-MIB.txt"}, 2, "error: --telegraf needs --object NAME\n"},
      {{"mib", "--object", "nosuch", kMibs + "IF-MIB.txt"}, 2, "error: unknown object(s): nosuch\n"},
      {{"mib", kMibs + "IF-MIB.txt", "missing.txt"},
       1,
       "error: " + runner.dir().string() + "/missing.txt: No such file or directory (os error 2)\n"},
  };
  runner.set_working_directory(runner.dir());
  for (const Case& c : cases) {
    const RunResult r = runner.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
  }
}

TEST(MibCommandLine, UnresolvedParentsAreWarnings) {
  WickctlRunner runner;
  const RunResult r = runner.run({"mib", "--object", "ifIndex", kMibs + "IF-MIB.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "unresolved: linkDown (IF-MIB) is under snmpTraps, which no given file defines\n"
            "unresolved: linkUp (IF-MIB) is under snmpTraps, which no given file defines\n");
  EXPECT_EQ(r.out,
            "NAME     OID                  KIND    SYNTAX          ACCESS     UNITS\n"
            "ifIndex  1.3.6.1.2.1.2.2.1.1  column  InterfaceIndex  read-only\n");
}

// A module that another process truncates while `mib` reads it is read as
// it was or as it became: the command ends with its own status, never
// killed by a fault on a page that went away.
TEST(MibCommandLine, AModuleTruncatedDuringTheReadNeverKillsTheCommand) {
  WickctlRunner runner;
  const std::filesystem::path file = runner.dir() / "BIG-MIB.txt";
  std::string text = "BIG-MIB DEFINITIONS ::= BEGIN\nbig OBJECT IDENTIFIER ::= { enterprises 99 }\n";
  for (int i = 0; text.size() < (std::size_t{48} << 20); ++i) {
    text += "o" + std::to_string(i) +
            " OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current "
            "DESCRIPTION \"" +
            std::string(200, 'd') + "\" ::= { big " + std::to_string(i + 1) + " }\n";
  }
  text += "END\n";
  for (int round = 0; round < 8; ++round) {
    WickctlRunner::write_file(file, text);
    const StartedRun run = runner.start({"mib", file.string(), "--object", "big"});
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
    std::filesystem::resize_file(file, 4096);
    const RunResult result = runner.wait(run);
    EXPECT_TRUE(result.status == 0 || result.status == 1) << "round " << round << ": status " << result.status << "\n"
                                                          << result.err;
    if (result.status == 1) {
      EXPECT_NE(result.err.find(file.string()), std::string::npos) << "round " << round << ": " << result.err;
    }
  }
}

}  // namespace
}  // namespace wick
