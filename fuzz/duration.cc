// Duration texts: an accepted text is within the bounds the type promises.
#include "core/duration.h"

#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto d = wick::parse_duration(wick::fuzz::input_text(data, size))) {
    FUZZ_CHECK(d->nanos < 1'000'000'000);
    FUZZ_CHECK(d->seconds <= wick::kMaxDurationSeconds);
  }
  return 0;
}
