/*
 * Supports the importer tests at both ends: it builds their inputs, as file trees, YAML text or
 * paths into the source tree, and reduces the resulting layers to plain lists or parsed JSON that
 * a test can compare.
 */
#include "importers/testing/input_tree.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "importers/toml_form.h"

namespace wick {

void write_input_tree(const std::filesystem::path& root, const std::map<std::string, std::string>& files) {
  for (const auto& [relative, content] : files) {
    std::filesystem::path path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    write_test_file(path, content);
  }
}

std::string text_repeated_through_aliases(std::size_t size, int levels) {
  std::string text = "t: &t \"" + std::string(size, 'x') + "\"\n";
  // With size 1 and levels 2, l1 lists *t ten times and l2 lists *l1 ten times: 100 copies when
  // expanded, though each level adds just one line.
  for (int i = 1; i <= levels; ++i) {
    const std::string before = i == 1 ? "*t" : "*l" + std::to_string(i - 1);
    text += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [";
    for (int j = 0; j < 10; ++j) text += (j ? ", " : "") + before;
    text += "]\n";
  }
  return text;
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

Json layer_spec(const ImportedLayer& layer) {
  auto doc = read_toml_input("layer", layer.content);
  // A failed EXPECT does not leave the function, so the check below must return before doc is
  // dereferenced.
  EXPECT_TRUE(doc) << layer.content;
  if (!doc) return nullptr;
  return (*doc)["spec"];
}

std::filesystem::path importer_testdata(const std::string& relative) {
  return std::filesystem::path(WICK_SOURCE_DIR) / "src/importers" / relative;
}

}  // namespace wick
