// Reads the standard MIB modules beside the project and checks the OIDs
// against libsmi's smidump, an independent reader.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/unicode.h"
#include "mib/mib_reader.h"
#include "mib/telegraf_snmp.h"
#include "spec/toml_reader.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

const fs::path kMibDir = fs::path(WICK_SOURCE_DIR) / "src/mib/testdata/mibs";

std::vector<MibSource> read_all_modules() {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator(kMibDir)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<MibSource> sources;
  for (const fs::path& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    sources.push_back({p.string(), lossy_utf8(bytes.str())});
  }
  return sources;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  pclose(pipe);
  return out;
}

// Every object, named by its module and name, against smidump's OID for
// it. Modules define some names differently (NET-SNMP-TC's linux is not
// UCD-SNMP-MIB's); each module's objects follow its own definitions and
// IMPORTS, as smidump's do.
TEST(StandardModules, OidsAgreeWithSmidump) {
  ASSERT_TRUE(fs::is_directory(kMibDir)) << kMibDir;
  const auto sources = read_all_modules();
  const MibParseResult result = parse_mib_modules(sources);
  ASSERT_GT(result.objects.size(), 1000u);

  std::map<std::pair<std::string, std::string>, std::string> theirs;
  for (const std::string& module : result.modules) {
    // -k: a few modules have errors that smidump reports and reads past.
    const std::string out =
        run("SMIPATH='" + kMibDir.string() + "' smidump -k -q -f identifiers '" + module + "' 2>/dev/null");
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string mod, name, kind, oid;
      fields >> mod >> name >> kind >> oid;
      if (!oid.empty()) theirs[{mod, name}] = oid;
    }
  }
  ASSERT_FALSE(theirs.empty()) << "smidump printed nothing; is smitools installed?";

  std::size_t compared = 0;
  for (const MibObject& o : result.objects) {
    auto it = theirs.find({std::string(o.module), std::string(o.name)});
    if (it == theirs.end()) continue;
    EXPECT_EQ(o.oid, it->second) << o.module << " " << o.name;
    ++compared;
  }
  EXPECT_GT(compared, 3000u);
}

// Read from views and without descriptions, as the table is made, the
// standard modules give the same objects but for their descriptions.
TEST(StandardModules, ViewsWithoutDescriptionsGiveTheSameObjects) {
  const auto sources = read_all_modules();
  std::vector<MibSourceView> views;
  for (const MibSource& source : sources) views.push_back({source.label, source.text});
  const MibParseResult kept = parse_mib_modules(sources);
  const MibParseResult dropped = parse_mib_modules(views, MibDescriptions::kDropped);
  EXPECT_EQ(dropped.modules, kept.modules);
  ASSERT_EQ(dropped.objects.size(), kept.objects.size());
  std::size_t described = 0;
  for (std::size_t i = 0; i < kept.objects.size(); ++i) {
    MibObject want = kept.objects[i];
    if (want.description) ++described;
    want.description.reset();
    const MibObject& got = dropped.objects[i];
    EXPECT_EQ(std::tie(got.name, got.module, got.oid, got.index, got.syntax, got.access, got.units, got.description,
                       got.kind),
              std::tie(want.name, want.module, want.oid, want.index, want.syntax, want.access, want.units,
                       want.description, want.kind))
        << want.module << " " << want.name;
  }
  EXPECT_GT(described, 2000u);
  EXPECT_EQ(dropped.unresolved.size(), kept.unresolved.size());
}

TEST(StandardModules, IfMibWithItsImports) {
  std::vector<MibSource> sources;
  for (const char* name : {"SNMPv2-SMI", "SNMPv2-TC", "SNMPv2-CONF", "IANAifType-MIB", "SNMPv2-MIB", "IF-MIB"}) {
    std::ifstream in(kMibDir / (std::string(name) + ".txt"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    sources.push_back({name, lossy_utf8(bytes.str())});
  }
  const auto r = parse_mib_modules(sources);
  std::map<std::string_view, const MibObject*> by_name;
  for (const MibObject& o : r.objects) by_name[o.name] = &o;
  ASSERT_TRUE(by_name.count("ifDescr"));
  EXPECT_EQ(by_name["ifDescr"]->oid, "1.3.6.1.2.1.2.2.1.2");
  EXPECT_EQ(by_name["ifDescr"]->kind, MibObjectKind::column);
  EXPECT_EQ(by_name["ifDescr"]->syntax, "DisplayString (SIZE (0..255))");
  EXPECT_EQ(by_name["ifXEntry"]->index, std::vector<std::string_view>{"ifIndex"});
  EXPECT_EQ(by_name["ifTable"]->kind, MibObjectKind::table);
  EXPECT_EQ(by_name["sysUpTime"]->oid, "1.3.6.1.2.1.1.3");
  EXPECT_EQ(by_name["ifHCInOctets"]->kind, MibObjectKind::column);
}

// Every object of every module chosen at once: each scalar and each table
// with its columns gets its block, and the whole text must read as TOML.
TEST(StandardModules, TelegrafOptionsOfEveryObjectReadAsToml) {
  const auto sources = read_all_modules();
  const MibParseResult result = parse_mib_modules(sources);
  std::vector<std::string> names;
  for (const MibObject& o : result.objects) names.emplace_back(o.name);
  auto written = write_telegraf_snmp(result, names, "inputs.snmp");
  ASSERT_TRUE(std::holds_alternative<std::string>(written));
  const std::string& text = std::get<std::string>(written);
  auto toml = read_spec_toml(text);
  ASSERT_TRUE(toml.ok()) << toml.error().to_string();
  const Json& options = (*toml)["spec"]["instances"]["inputs.snmp"]["options"];
  EXPECT_EQ(options.size(), 2u) << "only field and table blocks, no other table";
  EXPECT_GT(options["field"].size(), 100u);
  EXPECT_GT(options["table"].size(), 50u);
}

}  // namespace
}  // namespace wick
