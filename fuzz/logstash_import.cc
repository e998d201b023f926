// A Logstash pipeline file as a layer: any text becomes a layer or one error
// (an ImportParseError for text that does not parse), never a crash or an
// exception. The command reads only UTF-8 files; other bytes are replaced
// here, as a reader that took them would have to.
#include "core/unicode.h"
#include "fuzz_check.h"
#include "importers/logstash/pipeline_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = wick::lossy_utf8(wick::fuzz::input_text(data, size));
  wick::PipelineImportState state;
  auto layer = wick::import_logstash_pipeline(state, "pipeline.conf", text, wick::ImportOptions{}, false);
  if (layer) FUZZ_CHECK(!layer->instances.empty());
  return 0;
}
