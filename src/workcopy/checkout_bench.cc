// The disk side of `spec pull` and `rebase` for 10,000 files. Directories
// are made and removed outside the timed parts: removing tens of thousands
// of files costs more than writing them and is no part of either command.
#include <chrono>
#include <cstdio>
#include <string>

#include "workcopy/checkout.h"
#include "workcopy/rebase.h"
#include "workcopy/spec_tree_files.h"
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

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const SpecTree first = tree_of(1);
  const SpecTree second = tree_of(2);
  for (int run = 0; run < 2; ++run) {
    testing::ScratchDir dir;
    auto start = std::chrono::steady_clock::now();
    auto wc = check_out_revision(dir.path(), 1, first);
    std::printf("%-55s %10.1f ms\n", "check_out_revision into a new directory, 10,000 files", since(start));

    start = std::chrono::steady_clock::now();
    auto base = read_base_tree(*wc);
    auto working = read_spec_tree(*wc);
    const RebaseOutcome outcome = rebase_working_tree(*base, *working, second, 2);
    const double merged = since(start);
    (void)write_tree_files(wc->root, outcome.changes);
    const double written = since(start);
    (void)write_base_tree(*wc, second);
    std::printf("  (read and merged %.1f ms, files written %.1f ms, base copy replaced %.1f ms)\n", merged,
                written - merged, since(start) - written);
    (void)write_base_info(*wc);
    std::printf("%-55s %10.1f ms\n", "rebase of 10,000 files, 1,000 changed upstream", since(start));
  }
  return 0;
}
