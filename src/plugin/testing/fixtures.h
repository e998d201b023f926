// The test modules built from testdata/ and a runtime made for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "plugin/module_id.h"
#include "plugin/plugin_error.h"
#include "plugin/plugin_limits.h"
#include "plugin/plugin_runtime.h"

namespace wick::testing {

// The file of the test module `name` (without ".wasm"), as this build made
// it (src/plugin/CMakeLists.txt).
std::filesystem::path fixture_module_path(const std::string& name);

// The bytes of the test module `name` (without ".wasm").
std::vector<std::uint8_t> fixture_module(const std::string& name);

// The module id text of bytes, as the catalog names a module.
inline std::string module_digest(const std::string& bytes) {
  return to_string(module_id_of(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
}

// A runtime with `limits`; fails the test when it cannot be created.
std::unique_ptr<PluginRuntime> make_runtime(PluginLimits limits = {});

// The PluginError of a failed result; nullopt, and a test failure, when the
// result succeeded or failed otherwise.
template <class T>
std::optional<PluginError> plugin_failure(const Result<T>& result) {
  if (result.ok()) {
    ADD_FAILURE() << "expected a plug-in error, the operation succeeded";
    return std::nullopt;
  }
  const PluginError* e = result.error().template cause<PluginError>();
  if (e == nullptr) {
    ADD_FAILURE() << "not a plug-in error: " << result.error().to_string();
    return std::nullopt;
  }
  return *e;
}

// A fresh empty directory under the test's temporary directory.
std::string fresh_temp_dir(const std::string& name);

}  // namespace wick::testing
