// Unpacking a revision archive of 50,000 members.
#include <string>

#include "workcopy/revision_archive.h"
#include "workcopy/testing/archive_builder.h"
#include "workcopy/testing/bench_clock.h"

using namespace wick;

// The archive is built before the measured call, so building is not timed. The names are all
// distinct, so no member replaces another in the tree; i = 501 becomes layers/d1/l501.toml.
int main() {
  testing::TarBuilder tar;
  for (int i = 0; i < 50000; ++i) {
    tar.file("layers/d" + std::to_string(i % 500) + "/l" + std::to_string(i) + ".toml",
             "apiVersion = \"v1\"\nkind = \"Layer\"\n# member " + std::to_string(i) + "\n");
  }
  const std::string archive = testing::gzip(tar.finish());
  std::printf("archive: %zu bytes compressed\n", archive.size());
  testing::report_best("unpack_revision_archive, 50,000 members", 3, [&] { (void)unpack_revision_archive(archive); });
  return 0;
}
