// The test modules built from testdata/ and a runtime made for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin/plugin_limits.h"
#include "plugin/plugin_runtime.h"

namespace wick::testing {

// The bytes of the test module `name` (without ".wasm").
std::vector<std::uint8_t> fixture_module(const std::string& name);

// A runtime with `limits`; fails the test when it cannot be created.
std::unique_ptr<PluginRuntime> make_runtime(PluginLimits limits = {});

// A fresh empty directory under the test's temporary directory.
std::string fresh_temp_dir(const std::string& name);

}  // namespace wick::testing
