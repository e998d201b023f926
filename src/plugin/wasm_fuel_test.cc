#include "plugin/wasm_fuel.h"

#include <gtest/gtest.h>

#include "plugin/testing/fixtures.h"
#include "plugin/wasm_engine.h"
#include "plugin/wasm_module_info.h"

namespace wick {
namespace {

TEST(InstrumentFuel, RewrittenModulesStayValid) {
  for (const char* name : {"fuel_shapes", "no_sections", "behave", "count_loop"}) {
    const auto bytes = testing::fixture_module(name);
    auto metered = instrument_fuel(bytes, 1000);
    ASSERT_TRUE(metered.ok()) << name << ": " << metered.error().to_string();
    EXPECT_GT(metered->size(), bytes.size()) << name;
    // The engine's validation checks every index and type the rewrite
    // touched: the counter's global index, the new sections' order.
    auto compiled = compile_wasm(*metered);
    EXPECT_TRUE(compiled.ok()) << name << ": " << (compiled.ok() ? "" : compiled.error().to_string());
    // What the host checks is unchanged.
    auto before = read_wasm_module_info(bytes);
    auto after = read_wasm_module_info(*metered);
    ASSERT_TRUE(before.ok() && after.ok()) << name;
    EXPECT_EQ(after->start_type, before->start_type) << name;
    EXPECT_EQ(after->imports.size(), before->imports.size()) << name;
  }
}

TEST(InstrumentFuel, RefusesWhatItCannotRead) {
  const std::vector<std::uint8_t> header = {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00};
  // An export section's body after its id and size.
  auto with_exports = [&](std::vector<std::uint8_t> body) {
    std::vector<std::uint8_t> module = header;
    module.push_back(0x07);
    module.push_back(static_cast<std::uint8_t>(body.size()));
    module.insert(module.end(), body.begin(), body.end());
    return module;
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"truncated code section", {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x0a, 0x05, 0x01}},
      // The appended counter export would follow bytes no reader can place.
      {"bytes after the last export", with_exports({0x01, 0x01, 'm', 0x02, 0x00, 0x00, 0x5f})},
      {"export of an unknown kind", with_exports({0x01, 0x01, 'm', 0x06, 0x00})},
      {"fewer exports than counted", with_exports({0x02, 0x01, 'm', 0x02, 0x00})},
  };
  for (const auto& c : cases) EXPECT_FALSE(instrument_fuel(c.bytes, 10).ok()) << c.name;
  // The same lists well formed are rewritten.
  EXPECT_TRUE(instrument_fuel(with_exports({0x01, 0x01, 'm', 0x02, 0x00}), 10).ok());
}

TEST(InstrumentFuel, RefusesAModuleThatAlreadyExportsTheCounterName) {
  const auto bytes = testing::fixture_module("exports_fuel_name");
  ASSERT_TRUE(compile_wasm(bytes).ok());
  auto metered = instrument_fuel(bytes, 1000);
  ASSERT_FALSE(metered.ok());
  EXPECT_EQ(metered.error().to_string(),
            "the module cannot be prepared for fuel accounting: it already exports __wick_fuel");
}

}  // namespace
}  // namespace wick
