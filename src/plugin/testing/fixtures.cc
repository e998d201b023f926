/*
 * Gives tests what they need from outside their own code: module files from the build tree, a
 * runtime and an empty directory. A missing module or a refused runtime is a non-fatal failure, so
 * the caller carries on with no bytes or a null pointer.
 */
#include "plugin/testing/fixtures.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/testing/build_tree.h"
#include "core/testing/temp_dir.h"

namespace wick::testing {

std::filesystem::path fixture_module_path(const std::string& name) {
  return test_build_tree() / "src/plugin/fixtures" / (name + ".wasm");
}

std::vector<std::uint8_t> fixture_module(const std::string& name) {
  const std::filesystem::path path = fixture_module_path(name);
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing test module " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<PluginRuntime> make_runtime(PluginLimits limits) {
  auto runtime = new_plugin_runtime(std::move(limits));
  EXPECT_TRUE(runtime.ok()) << (runtime.ok() ? "" : runtime.error().to_string());
  return runtime.ok() ? std::move(runtime).value() : nullptr;
}

std::string fresh_temp_dir(const std::string& name) {
  // One directory for the process, removed with everything in it at exit.
  static const TempDir root;
  // Null outside a running test, so this may not be called from static initialisation.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A second call with the same name in one test empties the directory again.
  std::filesystem::path dir = root.path() / (std::string(info->test_suite_name()) + "." + info->name() + "." + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace wick::testing
