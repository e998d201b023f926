#include "importers/testing/input_tree.h"

#include "core/testing/temp_dir.h"

namespace wick {

void write_input_tree(const std::filesystem::path& root, const std::map<std::string, std::string>& files) {
  for (const auto& [relative, content] : files) {
    std::filesystem::path path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    write_test_file(path, content);
  }
}

std::vector<std::string> layer_paths(const std::vector<ImportedLayer>& layers) {
  std::vector<std::string> paths;
  for (const auto& layer : layers) paths.push_back(layer.path);
  return paths;
}

std::vector<std::string> all_instances(const std::vector<ImportedLayer>& layers) {
  std::vector<std::string> keys;
  for (const auto& layer : layers) keys.insert(keys.end(), layer.instances.begin(), layer.instances.end());
  return keys;
}

std::filesystem::path importer_testdata(const std::string& relative) {
  return std::filesystem::path(WICK_SOURCE_DIR) / "src/importers" / relative;
}

}  // namespace wick
