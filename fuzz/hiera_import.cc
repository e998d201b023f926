// A Hiera 5 hierarchy with its data files: the input holds hiera.yaml and
// then the files data/common.yaml, data/nodes/web01.yaml and
// data/os/Debian.yaml, separated by NUL bytes. The import gives layers with
// content or one error with a message, never a crash or an exception. Every
// text it writes and every warning is UTF-8, and each file it writes reads
// back.
#include "importers/hiera/hiera_import.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "core/unicode.h"
#include "fuzz_check.h"
#include "imported_text_checks.h"
#include "importers/yaml_reader.h"

namespace {

namespace fs = std::filesystem;

const char* const kDataFiles[] = {"data/common.yaml", "data/nodes/web01.yaml", "data/os/Debian.yaml"};

// The directory the inputs are written to, made at the first input and
// removed with its files when the process ends.
const fs::path& work_dir() {
  static const wick::TempDir dir;
  return dir.path();
}

void write(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

// A data directory is joined to the hierarchy's own; one that leads out of
// it (absolute, or through "..") would have the fuzzer walk the machine.
bool stays_inside(const wick::Json& datadir) {
  if (!datadir.is_string()) return true;
  const std::string text = datadir.get<std::string>();
  return text.find('/') == std::string::npos && text.find("..") == std::string::npos;
}

bool data_stays_inside(std::string_view config) {
  auto parsed = wick::read_yaml(config, wick::YamlTypes::puppet);  // as the import reads it
  if (!parsed) return true;
  if (!stays_inside(wick::member_or_null(wick::member_or_null(*parsed, "defaults"), "datadir"))) return false;
  const wick::Json& hierarchy = wick::member_or_null(*parsed, "hierarchy");
  if (!hierarchy.is_array()) return true;
  for (const wick::Json& level : hierarchy) {
    if (!stays_inside(wick::member_or_null(level, "datadir"))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = wick::fuzz::input_text(data, size);
  const std::size_t end = input.find('\0');
  const std::string_view config = input.substr(0, end);
  if (!data_stays_inside(config)) return 0;
  const fs::path& dir = work_dir();
  fs::remove_all(dir / "data");
  write(dir / "hiera.yaml", config);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  for (const char* file : kDataFiles) {
    const std::size_t next = input.find('\0');
    write(dir / file, input.substr(0, next));
    input.remove_prefix(next == std::string_view::npos ? input.size() : next + 1);
  }

  auto imported = wick::import_hiera(dir, wick::HieraImportOptions{});
  if (!imported) {
    FUZZ_CHECK(!imported.error().to_string().empty());
    return 0;
  }
  FUZZ_CHECK(!imported->layers.empty());
  for (const std::string& warning : imported->warnings) FUZZ_CHECK(wick::is_valid_utf8(warning));
  for (const wick::ImportedLayer& layer : imported->layers) {
    FUZZ_CHECK(!layer.content.empty());
    wick::fuzz::check_layer_text(layer.content);
    for (const wick::ExtraFile& file : layer.files) wick::fuzz::check_layer_text(file.content);
    for (const std::string& warning : layer.warnings) FUZZ_CHECK(wick::is_valid_utf8(warning));
  }
  return 0;
}
