#include "workcopy/diff_overlay.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "checks/spec_file.h"
#include "core/testing/peak_memory.h"
#include "workcopy/checkout.h"
#include "workcopy/file_access.h"
#include "workcopy/file_system.h"
#include "workcopy/overlay.h"
#include "workcopy/overlay_entry.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/testing/messy_layer.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/update_warnings.h"
#include "workcopy/testing/whole_tree_diff.h"

namespace wick {
namespace {

using testing::canonical_layer;
using testing::diff_overlay;
using testing::EntryTexts;
using testing::kMessyLayer;
using testing::overlay_entry_texts;
using testing::ScratchDir;

// What the walk hands over, copied out of the call.
struct SeenEntry {
  std::string path;
  std::string_view change;
  std::string old_text;
  std::optional<std::string> new_text;
  bool operator==(const SeenEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SeenEntry& e) {
  return out << e.change << " " << e.path << " [" << e.old_text << "] -> [" << e.new_text.value_or("<none>") << "]";
}

Result<std::vector<SeenEntry>> diff_entries_of(const WorkingCopy& wc, const std::set<std::string>& filters) {
  std::vector<SeenEntry> seen;
  WICK_TRY(for_each_diff_entry(
      wc, filters,
      [&](const DiffEntry& e) -> Status {
        seen.push_back({std::string(e.path), file_change_kind(e.in_base, e.new_text.has_value()),
                        std::string(e.old_text),
                        e.new_text ? std::optional<std::string>(std::string(*e.new_text)) : std::nullopt});
        return {};
      },
      real_file_system()));
  return seen;
}

// The same entries from the whole trees: diff_overlay of the overlay.
std::vector<SeenEntry> from_whole_trees(const WorkingCopy& wc, const std::set<std::string>& filters) {
  auto base = read_base_tree(wc, real_file_system());
  auto changes = working_copy_changes(wc, real_file_system());
  if (!base.ok() || !changes.ok()) return {};
  std::vector<SeenEntry> out;
  for (auto& [path, content] : diff_overlay(std::move(*changes), filters)) {
    const EntryTexts texts = overlay_entry_texts(*base, path, content);
    out.push_back({path, file_change_kind(*base, path, content), std::string(texts.old_text), content});
  }
  return out;
}

class DiffWalkTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  const std::string web = canonical_layer(kMessyLayer);
  WorkingCopy wc;

  void SetUp() override {
    ASSERT_NE(web, "<refused>");
    const SpecTree base{
        {"layers/web.toml", web}, {"layers/db.toml", web}, {"layers/same.toml", web}, {"routes/r.toml", "R"}};
    auto checked_out = check_out_revision(dir.path(), 4, base, testing::no_warning_expected(), real_file_system());
    ASSERT_TRUE(checked_out.ok()) << checked_out.error().to_string();
    wc = checked_out->wc;
    dir.write("layers/web.toml", kMessyLayer);                            // layout only: no change
    dir.write("layers/db.toml", kMessyLayer + "description = \"db\"\n");  // diffed in canonical form
    dir.write("layers2/new.toml", "this is [[[ not toml");                // added, diffed as written
    dir.write("routes/r.toml", "R2");                                     // refused by the check
    dir.write("zones/z.toml", kMessyLayer);                               // added, canonical
    std::filesystem::remove(dir / "layers/same.toml");                    // deleted
  }
};

TEST_F(DiffWalkTest, GivesTheEntriesOfTheWholeTreesOneByOne) {
  const std::vector<std::set<std::string>> filter_sets = {
      {},
      {"layers"},
      {"layers/"},
      {"layers/db.toml"},
      {"layers/same.toml"},
      {"layers2", "routes/r.toml"},
      {"nothing"},
      {"layers/web.toml"},
      {""},
  };
  for (const auto& filters : filter_sets) {
    auto seen = diff_entries_of(wc, filters);
    ASSERT_TRUE(seen.ok()) << seen.error().to_string();
    EXPECT_EQ(*seen, from_whole_trees(wc, filters)) << ::testing::PrintToString(filters);
  }
  auto all = diff_entries_of(wc, {});
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), 5u);
  EXPECT_EQ((*all)[0].path, "layers/db.toml");
  EXPECT_NE((*all)[0].new_text, kMessyLayer + "description = \"db\"\n") << "the canonical text is diffed";
}

TEST_F(DiffWalkTest, EachEntryCarriesTheFindingsOfItsWorkingFile) {
  std::map<std::string, std::size_t> findings;
  std::map<std::string, std::size_t> expected;
  ASSERT_TRUE(for_each_diff_entry(
                  wc, {},
                  [&](const DiffEntry& e) -> Status {
                    findings[std::string(e.path)] = e.findings;
                    const auto checked = load_spec_file(e.path, e.working_text);
                    const auto* refused = std::get_if<std::vector<Diagnostic>>(&checked);
                    expected[std::string(e.path)] = e.new_text && refused ? refused->size() : 0;
                    return {};
                  },
                  real_file_system())
                  .ok());
  EXPECT_EQ(findings, expected);
  const std::map<std::string, bool> refused_rows = {
      {"layers/db.toml", false}, {"layers/same.toml", false}, {"layers2/new.toml", true},
      {"routes/r.toml", true},   {"zones/z.toml", true},  // a layer outside layers/
  };
  for (const auto& [path, refused] : refused_rows) EXPECT_EQ(findings[path] != 0, refused) << path;
}

TEST_F(DiffWalkTest, TheFirstFailureOfTheVisitorEndsTheWalk) {
  std::vector<std::string> visited;
  const Status status = for_each_diff_entry(
      wc, {},
      [&](const DiffEntry& e) -> Status {
        visited.emplace_back(e.path);
        if (visited.size() == 2) return Error("stop");
        return {};
      },
      real_file_system());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().to_string(), "stop");
  EXPECT_EQ(visited, (std::vector<std::string>{"layers/db.toml", "layers/same.toml"}));
}

// Directories and files opened below `dir` while `run` runs, as inotify
// reports them ("" for `dir` itself).
std::set<std::string> opened_below(const std::filesystem::path& dir, const std::vector<std::string>& watched,
                                   const std::function<void()>& run) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return {"<no inotify>"};
  std::map<int, std::string> names;
  for (const std::string& name : watched) names[::inotify_add_watch(fd, (dir / name).c_str(), IN_OPEN)] = name;
  run();
  std::set<std::string> opened;
  alignas(inotify_event) char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      const std::string& where = names[event->wd];
      opened.insert(event->len ? (where.empty() ? "" : where + "/") + event->name : where);
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(fd);
  return opened;
}

TEST_F(DiffWalkTest, APathFilterOpensOnlyItsFileAndItsBaseCopy) {
  const std::vector<std::string> watched = {
      "", "layers", "layers2", "routes", "zones", ".glimmerwick/base/layers", ".glimmerwick/base/routes"};
  const auto opened_by = [&](const std::set<std::string>& filters) {
    return opened_below(dir.path(), watched, [&] { ASSERT_TRUE(diff_entries_of(wc, filters).ok()); });
  };
  const auto one_file = opened_by({"layers/db.toml"});
  EXPECT_EQ(one_file, (std::set<std::string>{"layers/db.toml", ".glimmerwick/base/layers/db.toml"}));

  const auto one_directory = opened_by({"routes"});
  EXPECT_EQ(one_directory, (std::set<std::string>{"routes", "routes/r.toml", ".glimmerwick/base/routes",
                                                  ".glimmerwick/base/routes/r.toml"}));

  // The watch itself works: the whole walk opens the rest.
  const auto everything = opened_by({});
  EXPECT_TRUE(everything.contains("zones/z.toml") && everything.contains("layers2"))
      << ::testing::PrintToString(everything);
}

// Enough changed files that they are read ahead on several threads: the
// visits still come one by one in path order, and the first failure, of a
// read or of the visitor, ends them at its own place.
TEST(DiffWalkReadAheadTest, ManyChangedFilesAreVisitedInPathOrder) {
  ScratchDir dir;
  const std::string layer = canonical_layer(kMessyLayer);
  ASSERT_NE(layer, "<refused>");
  SpecTree base;
  for (int i = 0; i < 60; ++i) base.emplace("layers/l" + std::to_string(100 + i) + ".toml", layer);
  auto checked_out = check_out_revision(dir.path(), 4, base, testing::no_warning_expected(), real_file_system());
  ASSERT_TRUE(checked_out.ok()) << checked_out.error().to_string();
  const WorkingCopy wc = checked_out->wc;
  std::vector<std::string> changed;
  for (int i = 0; i < 60; i += 2) {
    const std::string path = "layers/l" + std::to_string(100 + i) + ".toml";
    dir.write(path, i % 4 == 0 ? kMessyLayer + "description = \"" + path + "\"\n" : "not [[ toml " + path);
    changed.push_back(path);
  }
  // One too large to be read ahead, read in its turn.
  dir.write(changed[7], std::string(std::size_t{3} << 20, '#'));
  auto seen = diff_entries_of(wc, {});
  ASSERT_TRUE(seen.ok()) << seen.error().to_string();
  EXPECT_EQ(*seen, from_whole_trees(wc, {}));
  std::vector<std::string> paths;
  for (const SeenEntry& entry : *seen) paths.push_back(entry.path);
  EXPECT_EQ(paths, changed);

  std::vector<std::string> visited;
  const Status stopped = for_each_diff_entry(
      wc, {},
      [&](const DiffEntry& e) -> Status {
        visited.emplace_back(e.path);
        return visited.size() == 12 ? Status(Error("stop")) : Status{};
      },
      real_file_system());
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().to_string(), "stop");
  EXPECT_EQ(visited, std::vector<std::string>(changed.begin(), changed.begin() + 12));

  // A working file too large to read, past the middle.
  std::filesystem::resize_file(dir / changed[20], kWorkingCopyFileLimit + 1);
  visited.clear();
  const Status failed = for_each_diff_entry(
      wc, {},
      [&](const DiffEntry& e) -> Status {
        visited.emplace_back(e.path);
        return {};
      },
      real_file_system());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().to_string().substr(0, 8 + (dir / changed[20]).string().size()),
            "reading " + (dir / changed[20]).string());
  EXPECT_EQ(visited, std::vector<std::string>(changed.begin(), changed.begin() + 20));
}

// A working copy whose base has `count` copies of `text` under layers/, in
// path order.
WorkingCopy check_out_copies(const ScratchDir& dir, int count, const std::string& text) {
  SpecTree base;
  for (int i = 0; i < count; ++i) base.emplace("layers/l" + std::to_string(100 + i) + ".toml", text);
  auto checked_out = check_out_revision(dir.path(), 4, base, testing::no_warning_expected(), real_file_system());
  EXPECT_TRUE(checked_out.ok()) << checked_out.error().to_string();
  return checked_out.ok() ? checked_out->wc : WorkingCopy{};
}

// The read-ahead reuses its slots: a slot that held a changed pair and then
// holds an unchanged one, whatever the number of slots, leaves the unchanged
// file unchanged rather than shown with the other file's text.
TEST(DiffWalkReadAheadTest, AnUnchangedPairAfterAChangedOneInItsSlotStaysUnchanged) {
  ScratchDir dir;
  const std::string layer = canonical_layer(kMessyLayer);
  ASSERT_NE(layer, "<refused>");
  const WorkingCopy wc = check_out_copies(dir, 80, layer);
  // Only the first files change; the rest are read as unchanged, no record
  // of unchanged files being kept here.
  std::vector<std::string> changed;
  for (int i = 0; i < 3; ++i) {
    const std::string path = "layers/l" + std::to_string(100 + i) + ".toml";
    dir.write(path, kMessyLayer + "description = \"" + path + "\"\n");
    changed.push_back(path);
  }
  auto seen = diff_entries_of(wc, {});
  ASSERT_TRUE(seen.ok()) << seen.error().to_string();
  EXPECT_EQ(*seen, from_whole_trees(wc, {}));
  std::vector<std::string> paths;
  for (const SeenEntry& entry : *seen) paths.push_back(entry.path);
  EXPECT_EQ(paths, changed);
}

// A pair too large to be read ahead is read into buffers of its own, let go
// after its visit: however many such pairs pass, the walk holds about one.
TEST(DiffWalkReadAheadTest, LargePairsAreLetGoAfterTheirVisit) {
  if (!freed_memory_is_reused()) GTEST_SKIP() << "freed memory is held back from reuse in this build";
  ScratchDir dir;
  constexpr std::size_t kLarge = std::size_t{4} << 20;
  constexpr int kPairs = 6;
  const WorkingCopy wc = check_out_copies(dir, kPairs, std::string(kLarge, '#'));
  for (int i = 0; i < kPairs; ++i) dir.write("layers/l" + std::to_string(100 + i) + ".toml", std::string(kLarge, '%'));
  const PeakRun run = run_measuring_peak([&] {
    std::size_t visited = 0;
    const Status status = for_each_diff_entry(
        wc, {},
        [&](const DiffEntry&) -> Status {
          ++visited;
          return {};
        },
        real_file_system());
    return status ? std::to_string(visited) : status.error().to_string();
  });
  EXPECT_EQ(run.result, std::to_string(kPairs));
  // One pair is two files; room for a second while the first goes.
  EXPECT_LT(run.growth_bytes, peak_limit(4 * kLarge)) << run.growth_bytes / 1024 << " KiB";
}

}  // namespace
}  // namespace wick
