#include "plugin/wasm_module_info.h"

#include <gtest/gtest.h>

#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

// A module holding only a memory section with the given limits.
std::vector<std::uint8_t> memory_module(std::vector<std::uint8_t> limits) {
  std::vector<std::uint8_t> m = {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x05};
  m.push_back(static_cast<std::uint8_t>(limits.size() + 1));
  m.push_back(0x01);
  m.insert(m.end(), limits.begin(), limits.end());
  return m;
}

TEST(CapMemoryMaximum, LowersOrAddsTheMaximumOnly) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> limits;  // flags, min[, max] (one-byte LEBs)
    std::optional<std::vector<std::uint8_t>> want;
  } cases[] = {
      {"no maximum gets the cap", {0x00, 0x02}, std::vector<std::uint8_t>{0x01, 0x02, 0x10}},
      {"a higher maximum is lowered", {0x01, 0x02, 0x7f}, std::vector<std::uint8_t>{0x01, 0x02, 0x10}},
      {"a lower maximum stays", {0x01, 0x02, 0x08}, std::nullopt},
      {"a minimum above the cap is left to fail at instantiation", {0x00, 0x11}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto capped = cap_memory_maximum(memory_module(c.limits), 16);
    if (!c.want) {
      EXPECT_FALSE(capped) << c.name;
      continue;
    }
    ASSERT_TRUE(capped) << c.name;
    EXPECT_EQ(*capped, memory_module(*c.want)) << c.name;
  }
}

TEST(ReadWasmModuleInfo, WhatTheHostChecks) {
  auto info = read_wasm_module_info(testing::fixture_module("trap"));
  ASSERT_TRUE(info.ok()) << info.error().to_string();
  ASSERT_EQ(info->imports.size(), 1u);
  EXPECT_EQ(info->imports[0].module, "wasi_snapshot_preview1");
  EXPECT_EQ(info->imports[0].name, "fd_write");
  EXPECT_EQ(info->start_type, (WasmFuncType{}));
  EXPECT_EQ(info->memory_count, 1u);
  EXPECT_EQ(info->memory_min_pages, 1u);

  auto tables = read_wasm_module_info(testing::fixture_module("five_tables"));
  ASSERT_TRUE(tables.ok());
  EXPECT_EQ(tables->table_count, 5u);

  auto typed = read_wasm_module_info(testing::fixture_module("typed_start"));
  ASSERT_TRUE(typed.ok());
  EXPECT_EQ(typed->start_type, (WasmFuncType{{0x7f}, {}}));

  EXPECT_FALSE(read_wasm_module_info(std::vector<std::uint8_t>{0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x07, 0x09}).ok());
}

}  // namespace
}  // namespace wick
