// base.json: the strict reader takes any bytes, and what it accepts is
// written back in the fixed form, which reads back to the same record; a
// change set it accepts has no id that would be a path step.
#include "workcopy/base_info.h"

#include "core/object_id.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto info = wick::parse_base_info(wick::fuzz::input_text(data, size));
  if (!info) return 0;
  FUZZ_CHECK(!info->change_set || info->change_set->id.empty() || wick::is_object_id(info->change_set->id));
  const std::string written = wick::base_info_text(*info);
  auto again = wick::parse_base_info(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *info);
  FUZZ_CHECK(wick::base_info_text(*again) == written);
  return 0;
}
