// The disk side of `spec pull` and `rebase` for 10,000 files.
#include <string>

#include "output/rebase_text.h"
#include "workcopy/checkout.h"
#include "workcopy/merge_three_way.h"
#include "workcopy/overlay.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/testing/bench_clock.h"
#include "workcopy/testing/scratch_dir.h"

using namespace wick;

namespace {

SpecTree tree_of(int revision) {
  SpecTree tree;
  for (int i = 0; i < 10000; ++i) {
    tree["layers/d" + std::to_string(i % 100) + "/l" + std::to_string(i) + ".toml"] =
        "name = \"l" + std::to_string(i) + "\"\nrevision = " + std::to_string(i % 10 == 0 ? revision : 1) + "\n";
  }
  return tree;
}

}  // namespace

int main() {
  const SpecTree first = tree_of(1);
  const SpecTree second = tree_of(2);
  testing::report_best("check_out_revision into a new directory, 10,000 files", 3, [&] {
    testing::ScratchDir dir;
    (void)check_out_revision(dir.path(), 1, first);
  });
  testing::report_best("rebase of 10,000 files, 1,000 changed upstream", 3, [&] {
    testing::ScratchDir dir;
    auto wc = check_out_revision(dir.path(), 1, first);
    const auto start = std::chrono::steady_clock::now();
    auto base = read_base_tree(*wc);
    auto working = read_spec_tree(*wc);
    const RebaseServices services{
        [](std::string_view b, std::string_view o, std::string_view t, std::string_view ol, std::string_view tl) {
          MergeOutcome m = merge_three_way(b, o, t, ol, tl);
          return MergedText{std::move(m.text), static_cast<std::size_t>(m.conflicts)};
        },
        same_spec_content};
    const RebaseOutcome outcome = rebase_working_tree(*base, *working, second, 2, services);
    for (const auto& [path, content] : outcome.changes) (void)write_or_remove_file(*wc, path, content);
    (void)write_base_tree(*wc, second);
    (void)write_base_info(*wc);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("  (rebase steps alone: %.1f ms, %zu files written)\n", took.count(), outcome.changes.size());
  });
  return 0;
}
