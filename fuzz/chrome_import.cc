// A Chrome Recorder recording (JSON text) as a journey file: any input is
// refused or imported, never a crash. An imported file passes the spec check
// as it stands, and its script, built only from literals and comments, passes
// the script check: recorded text never becomes code.
#include "journey/chrome_import.h"

#include <string>
#include <variant>

#include "checks/spec_file.h"
#include "core/json.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto recording = wick::parse_json(wick::fuzz::input_text(data, size));
  if (!recording) return 0;
  const wick::ChromeImportOptions options{"fuzz", "web-team", std::nullopt, std::nullopt};
  auto imported = wick::import_chrome_recording(options, *recording);
  if (!imported) {
    FUZZ_CHECK(imported.error().cause<wick::ChromeImportError>() != nullptr);
    return 0;
  }
  FUZZ_CHECK(imported->path == "journeys/fuzz.toml");
  FUZZ_CHECK(std::holds_alternative<wick::SpecFile>(wick::load_spec_file(imported->path, imported->file)));
  for (const std::string& warning : imported->warnings) FUZZ_CHECK(warning.rfind("script check: ", 0) != 0);
  return 0;
}
