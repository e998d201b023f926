// `status` and `diff` over a large working copy: the scan, the overlay and
// the canonical comparison of layout-only edits.
#include <cstdio>
#include <set>
#include <string>
#include <variant>

#include "checks/spec_file.h"
#include "workcopy/checkout.h"
#include "workcopy/diff_overlay.h"
#include "workcopy/file_system.h"
#include "workcopy/overlay.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/testing/bench_clock.h"
#include "workcopy/testing/scratch_dir.h"

using namespace wick;

namespace {

// The switch's warning, where this machine's file system gives it: the
// timings are of another way of switching then.
const NoteSink kWarnOnStderr = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

// The edits in main write these same values in another layout, so a change to a value here must be
// made there too. Item 1234 gets the name l1234 and precedence 34.
std::string layer(int i) {
  return "apiVersion = \"v1\"\nkind = \"Layer\"\n[metadata]\nname = \"l" + std::to_string(i) +
         "\"\nowner = \"team\"\n[spec]\nprecedence = " + std::to_string(i % 100) +
         "\nagentKind = \"telegraf\"\nselector = {}\n";
}

}  // namespace

// Times the clean tree first and the edited one after it. The order matters, because the edits
// overwrite files in the one checkout that all the timings share.
int main() {
  constexpr int kFiles = 10000;
  SpecTree tree;
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = "layers/d" + std::to_string(i % 100) + "/l" + std::to_string(i) + ".toml";
    auto canonical = canonical_spec_text(path, layer(i));
    // std::get throws if canonical_spec_text refused the layer, so the tree holds canonical text
    // only, and the rewritten files can differ from it in layout alone.
    tree[path] = std::get<std::string>(canonical);
  }
  testing::ScratchDir dir;
  auto checked_out = check_out_revision(dir.path(), 1, tree, kWarnOnStderr, real_file_system());
  if (!checked_out) return 1;
  const WorkingCopy* wc = &checked_out->wc;

  testing::report_best("status, 10,000 files, clean", 3, [&] { (void)working_copy_changes(*wc, real_file_system()); });
  const auto diff_walk = [&](const std::set<std::string>& filters) {
    (void)for_each_diff_entry(*wc, filters, [](const DiffEntry&) -> Status { return {}; });
  };
  testing::report_best("diff, 10,000 files, clean", 3, [&] { diff_walk({}); });
  int edited = 0;
  for (const auto& [path, bytes] : tree) {
    // The counter is tested before it grows, so entries 0, 10, 20 and so on are edited: 1,000 of
    // the 10,000.
    if (edited++ % 10 != 0) continue;
    // The same content in another layout: keys out of order, odd spacing.
    const std::size_t name = path.rfind("/l") + 2;
    // Cuts the number out between "/l" and the five characters of ".toml": layers/d34/l1234.toml
    // gives 1234.
    const std::string i = path.substr(name, path.size() - name - 5);
    dir.write(path, "kind   =   \"Layer\"\napiVersion=\"v1\"\n[spec]\nselector={}\nagentKind='telegraf'\nprecedence=" +
                        std::to_string(std::stoi(i) % 100) + "\n[metadata]\nowner=\"team\"\nname  =  \"l" + i + "\"\n");
  }
  testing::report_best("status, 10,000 files, 1,000 layout-only edits", 3, [&] {
    auto changes = working_copy_changes(*wc, real_file_system());
    // Any entry here means that an edit changed more than layout, and the timing is then not of
    // what its label says.
    if (!changes->empty()) std::printf("unexpected changes: %zu\n", changes->size());
  });
  testing::report_best("diff, 10,000 files, 1,000 layout-only edits", 3, [&] { diff_walk({"layers"}); });
  testing::report_best("diff of one file, 10,000 files, 1,000 layout-only edits", 3,
                       [&] { diff_walk({"layers/d0/l0.toml"}); });
  return 0;
}
