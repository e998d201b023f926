/*
 * Covers the group lookup at two levels: a table of texts for the line rules, then real files
 * below a temporary root. The file tests go through an absent file, a small one and two that
 * exceed the size bound, where both the error text and the memory growth are checked.
 */
#include "commands/agent/enroll/group_lookup.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/bounded_read.h"
#include "core/testing/peak_memory.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

TEST(GroupIdIn, TakesTheFirstQualifyingLine) {
  struct Case {
    const char* name;
    std::string file;
    std::optional<gid_t> id;
  };
  // The bad ids cover letters, a minus sign and a lone plus; the 7 after them shows that the scan
  // goes on past a matching name.
  const std::vector<Case> cases = {
      {"plain line", "root:x:0:\nvector:x:998:\n", 998},
      {"leading plus", "vector:x:+12:", 12},
      {"the largest 32-bit id", "vector:x:4294967295:", 4294967295u},
      {"one beyond it", "vector:x:4294967296:", std::nullopt},
      {"a bad id is passed over", "vector:x:abc:\nvector:x:-1:\nvector:x:+:\nvector:x:7:\n", 7},
      {"the first qualifying line wins", "vector:x:5:\nvector:x:6:\n", 5},
      {"names compare exactly", "vectors:x:1:\nVector:x:2:\n", std::nullopt},
      {"a line without an id field", "vector:x\n", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(group_id_in(c.file, "vector"), c.id) << c.name;
}

TEST(LookupGroupId, ReadsEtcGroupBelowTheRoot) {
  TempDir root;
  // Looked up before `etc` exists, so this is the absent file case: success with no id.
  auto missing = lookup_group_id(root.path(), "logstash");
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(*missing, std::nullopt);
  std::filesystem::create_directories(root.path() / "etc");
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the lookup reads it.
  std::ofstream(root.path() / "etc/group") << "logstash:x:1234:\n";
  auto found = lookup_group_id(root.path(), "logstash");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(*found, 1234u);
}

// A group file past its bound, sparse or a FIFO without end, is refused
// with the bound, not taken for a file without the group, and its reading
// never takes much more memory than the bound.
TEST(LookupGroupId, AGroupFilePastItsBoundSaysSo) {
  TempDir root;
  std::filesystem::create_directories(root.path() / "etc");
  const auto group = root.path() / "etc/group";
  // Folds the three outcomes into one string, so that an error, a found id and "none" cannot be
  // mistaken for each other.
  auto lookup = [&] {
    auto id = lookup_group_id(root.path(), "vector");
    if (!id) return id.error().to_string();
    return *id ? std::to_string(**id) : std::string("none");
  };
  // Spells the bound out, so it has to change together with kGroupFileLimit.
  const std::string past = "reading " + group.string() + ": file is larger than 16 MiB";
  make_sparse_file(group, kGroupFileLimit * 4);
  PeakRun sparse = run_measuring_peak(lookup);
  EXPECT_EQ(sparse.result, past);
  EXPECT_LT(sparse.growth_bytes, peak_limit(kGroupFileLimit));
  // The FIFO takes the same path, so the sparse file has to go first.
  std::filesystem::remove(group);
  ZeroFifo fifo(group);
  PeakRun endless = run_measuring_peak(lookup);
  EXPECT_EQ(endless.result, past);
  EXPECT_LT(endless.growth_bytes, peak_limit(kGroupFileLimit));
}

}  // namespace
}  // namespace wick
