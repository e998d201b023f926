// `wickctl mib` end to end on the standard modules beside the project.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "core/testing/sanitizer_build.h"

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

// A module that another process cuts or writes over while `mib` reads it:
// the command prints what one version of the file gives or ends with an
// error naming the file; it is never killed, and never prints a byte that
// no version of the file held. Each state the file passes through defines
// the object asked for, so that any output is one of two.
TEST(MibCommandLine, AModuleChangedWhileItIsReadGivesOneVersionOrAnError) {
  WickctlRunner runner;
  const std::filesystem::path file = runner.dir() / "BIG-MIB.txt";
  // Large enough that reading it lasts while the file is changed: some half
  // a second, which under the sanitizers an eighth of the text takes.
  const std::size_t size = (sanitizer_build() ? std::size_t{6} : std::size_t{48}) << 20;
  const auto module = [size](int enterprise) {
    std::string text =
        "BIG-MIB DEFINITIONS ::= BEGIN\nbig OBJECT IDENTIFIER ::= { enterprises " + std::to_string(enterprise) + " }\n";
    for (int i = 0; text.size() < size; ++i) {
      text += "o" + std::to_string(i) +
              " OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current "
              "DESCRIPTION \"" +
              std::string(200, 'd') + "\" ::= { big " + std::to_string(i + 1) + " }\n";
    }
    return text + "END\n";
  };
  const std::string first = module(99);
  const std::string second = module(98);
  // An object near the start, whose OID tells the versions apart: the file
  // cut to its first page gives what the first version gives.
  const std::vector<std::string> args = {"mib", file.string(), "--object", "o7"};
  std::set<std::string> versions;
  for (const std::string* text : {&first, &second}) {
    WickctlRunner::write_file(file, *text);
    const RunResult whole = runner.run(args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    versions.insert(whole.out);
  }
  ASSERT_EQ(versions.size(), 2u);
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"cut", [&] { std::filesystem::resize_file(file, 4096); }},
      {"written over in place",
       [&] {
         std::fstream over(file, std::ios::in | std::ios::out | std::ios::binary);
         over << second;
       }},
  };
  for (const Change& change : changes) {
    for (int round = 0; round < 4; ++round) {
      const std::string name = std::string(change.name) + ", round " + std::to_string(round);
      WickctlRunner::write_file(file, first);
      const StartedRun run = runner.start(args);
      std::this_thread::sleep_for(std::chrono::milliseconds(5 * round * round));
      change.apply();
      const RunResult result = runner.wait(run);
      EXPECT_EQ(result.out.find('\0'), std::string::npos) << name;
      if (result.status == 0) {
        EXPECT_TRUE(versions.contains(result.out)) << name << ":\n" << result.out;
      } else {
        EXPECT_EQ(result.status, 1) << name << "\n" << result.err;
        EXPECT_EQ(result.err, "error: " + file.string() + ": the file changed while it was read\n") << name;
        EXPECT_EQ(result.out, "") << name;
      }
    }
  }
}

}  // namespace
}  // namespace wick
