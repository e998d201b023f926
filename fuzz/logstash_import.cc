// A Logstash pipeline file as a layer: any text becomes a layer or one error
// (a ParseError for text that does not parse), never a crash.
#include "fuzz_check.h"
#include "importers/logstash/pipeline_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wick::PipelineImportState state;
  auto layer = wick::import_logstash_pipeline(state, "pipeline.conf", wick::fuzz::input_text(data, size),
                                              wick::ImportOptions{}, false);
  if (layer) FUZZ_CHECK(!layer->instances.empty());
  return 0;
}
