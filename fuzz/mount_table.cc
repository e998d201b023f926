// The kernel's mount table: the reader takes any bytes; each mount it
// accepts has an absolute mount point, named without a trailing "/" or a
// NUL, and a path at a mount point lies on the last mount made there.
#include "workcopy/mount_table.h"

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  const std::vector<wick::MountTableEntry> entries = wick::parse_mount_table(text);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& point = entries[i].mount_point;
    FUZZ_CHECK(point.starts_with('/'));
    FUZZ_CHECK(point == "/" || !point.ends_with('/'));
    FUZZ_CHECK(point.find('\0') == std::string::npos);
    std::uint64_t last = entries[i].id;
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      if (entries[j].mount_point == point) last = entries[j].id;
    }
    const std::optional<std::uint64_t> id = wick::mount_id_in_table(text, point);
    FUZZ_CHECK(id.has_value());
    FUZZ_CHECK(*id == last);
  }
  return 0;
}
