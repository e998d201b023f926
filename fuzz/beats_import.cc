// The Beats conversion: any configuration text (as the reader hands it on,
// valid UTF-8) becomes a layer or one error naming the file, never a crash
// or an exception. A layer's inputs each carry one stream whose id begins
// with the input's type, and every Secret it names has its file. Every key
// and string it produces is UTF-8, and each file it writes reads back as a
// spec file. The input files its filebeat.config.inputs.path names are
// looked for in a small tree of its own, and found there or refused by name.
#include "importers/beats/beats_import.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "core/unicode.h"
#include "fuzz_check.h"
#include "imported_text_checks.h"
#include "importers/beats/dotted_keys.h"
#include "importers/beats/input_path_pattern.h"

namespace {

// The configuration directory the patterns are matched in, made at the
// first input and removed with its files when the process ends.
const std::filesystem::path& config_dir() {
  static const wick::TempDir dir;
  static const bool made = [] {
    for (const char* file : {"inputs.d/a.yml", "inputs.d/b.yaml", "inputs.d/[x].yml", "inputs.d/sub/c.yml",
                             "inputs.d/\xe2\x82\xac.yml", "app-1.yml", "other/d.yml"}) {
      std::filesystem::create_directories((dir.path() / file).parent_path());
      wick::write_test_file(dir.path() / file, "- type: tcp\n");
    }
    return true;
  }();
  (void)made;
  return dir.path();
}

// A pattern that leads out of the tree would have the fuzzer walk the
// machine.
bool stays_inside(std::string_view text) {
  auto config = wick::parse_beat_yaml("beat.yml", text);
  if (!config) return true;
  std::optional<wick::Json> path = wick::take_dotted_path(*config, "filebeat.config.inputs.path");
  if (!path || !path->is_string()) return true;
  const std::string pattern = wick::input_path_pattern(path->get<std::string>());  // as the import takes it
  return !pattern.starts_with('/') && pattern.find("..") == std::string::npos;
}

void check_input_files(std::string_view text) {
  if (!stays_inside(text)) return;
  auto files = wick::resolve_beat_input_files("beat.yml", text, config_dir());
  if (!files) {
    FUZZ_CHECK(files.error().to_string().starts_with("beat.yml: "));
    return;
  }
  for (const wick::InputFile& file : *files) FUZZ_CHECK(file.text == "- type: tcp\n");
}

void check_layer(const wick::ImportedLayer& layer, const wick::Json* instances) {
  wick::fuzz::check_layer_text(layer.content);
  for (const wick::ExtraFile& file : layer.files) wick::fuzz::check_layer_text(file.content);
  for (const std::string& warning : layer.warnings) FUZZ_CHECK(wick::is_valid_utf8(warning));
  for (const std::string& secret : layer.secrets) {
    bool written = std::any_of(layer.files.begin(), layer.files.end(),
                               [&](const wick::ExtraFile& f) { return f.path == "secrets/" + secret + ".toml"; });
    FUZZ_CHECK(written);
  }
  if (instances == nullptr) return;
  for (const auto& [key, value] : instances->items()) {
    FUZZ_CHECK(key.starts_with("inputs."));
    const wick::Json& options = value["options"];
    FUZZ_CHECK(options["type"].is_string());
    FUZZ_CHECK(options["streams"].size() == 1);
    const wick::Json& id = options["streams"][0]["id"];
    FUZZ_CHECK(id.is_string() && id.get<std::string>().starts_with(options["type"].get<std::string>() + "-"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = wick::fuzz::input_text(data, size);
  if (!wick::is_valid_utf8(text)) return 0;
  try {
    check_input_files(text);
    for (wick::BeatKind kind : {wick::BeatKind::Filebeat, wick::BeatKind::Winlogbeat}) {
      // The text as a configuration, and as an input file of one.
      wick::BeatInstance instance{"beat.yml", std::string(text), {}};
      wick::BeatInstance with_file{
          "beat.yml", "filebeat.config.inputs.path: inputs.d/*.yml\n", {{"inputs.d/in.yml", std::string(text)}}};
      for (const wick::BeatInstance& one : {instance, with_file}) {
        std::vector<std::string> warnings;
        auto conversion = wick::convert_beat_config(kind, one, false, warnings);
        if (!conversion) {
          std::string message = conversion.error().to_string();
          FUZZ_CHECK(message.starts_with("beat.yml: ") || message.starts_with("inputs.d/in.yml: "));
          continue;
        }
        FUZZ_CHECK(wick::fuzz::all_text_utf8(conversion->inputs));
        if (conversion->output) FUZZ_CHECK(wick::fuzz::all_text_utf8(conversion->output->settings));
        auto layer = wick::build_elastic_layer(kind, "beat", {one}, wick::ImportOptions{});
        if (layer) check_layer(*layer, &conversion->inputs);
      }
    }
  } catch (const std::exception& e) {
    wick::fuzz::property_failed(e.what(), __FILE__, __LINE__);
  }
  return 0;
}
