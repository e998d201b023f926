// Logstash pipeline configurations: any text is parsed or refused with an
// error that says where, never a crash or an exception. The first byte
// chooses how quoted ids compare.
#include "fuzz_check.h"
#include "importers/logstash/pipeline_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool support_escapes = (data[0] & 1) != 0;
  auto config = wick::parse_pipeline_config(wick::fuzz::input_text(data + 1, size - 1), support_escapes);
  if (!config) FUZZ_CHECK(config.error().cause<wick::PipelineConfigError>() != nullptr);
  return 0;
}
