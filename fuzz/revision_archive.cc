// Revision archives: the gzip and tar readers take any bytes within their
// caps, and every file they give has a spec path.
#include "workcopy/revision_archive.h"

#include "checks/spec_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small caps keep each run short and reach the cap checks.
  const wick::ArchiveLimits limits{1 << 20, 1 << 22, 1 << 18};
  auto tree = wick::unpack_revision_archive(wick::fuzz::input_text(data, size), limits);
  if (!tree) return 0;
  std::uint64_t total = 0;
  for (const auto& [path, bytes] : *tree) {
    FUZZ_CHECK(wick::is_valid_spec_path(path));
    FUZZ_CHECK(bytes.size() <= limits.member);
    total += bytes.size();
  }
  FUZZ_CHECK(total <= limits.stream);
  return 0;
}
