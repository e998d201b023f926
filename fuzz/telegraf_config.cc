// One Telegraf configuration file as a layer: any text becomes a layer or
// one error, never a crash; a layer's content is never empty.
#include "fuzz_check.h"
#include "importers/telegraf/telegraf_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto layer =
      wick::build_telegraf_file_layer("telegraf.conf", wick::fuzz::input_text(data, size), wick::ImportOptions{});
  if (layer) FUZZ_CHECK(!layer->content.empty());
  return 0;
}
