#include "plugin/wasm_module_info.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

std::string run_text(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// The memory of a module as wasm2wat shows it: "(memory (;0;) 17)".
std::string memory_text(const std::string& wat) {
  const auto at = wat.find("(memory (;0;)");
  if (at == std::string::npos) return "";
  return wat.substr(at, wat.find(')', wat.find(";)", at) + 2) - at + 1);
}

// The host's memory replaces the module's own with the same limits, as
// WABT's reader (wasm2wat, wasm-validate) sees the result: the module stays
// valid and imports exactly one memory.
TEST(ImportMemory, TheModulesMemoryBecomesTheHostsImport) {
  const std::filesystem::path dir = testing::fresh_temp_dir("import_memory");
  auto write = [](const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> modules;
  for (const char* name : {"behave", "trap", "loop", "big_memory", "five_tables", "no_sections", "telegraf_parser"}) {
    modules.emplace_back(name, testing::fixture_module(name));
  }
  // A custom section may come first, before the type section: the new
  // import section still goes after the type section, not before the
  // custom one.
  std::vector<std::uint8_t> custom_first = testing::fixture_module("loop");
  const std::vector<std::uint8_t> custom = {0x00, 0x05, 0x04, 'n', 'o', 't', 'e'};
  custom_first.insert(custom_first.begin() + 8, custom.begin(), custom.end());
  modules.emplace_back("custom_first", custom_first);
  for (const auto& [name, raw] : modules) {
    const auto prepared = import_memory(raw);
    ASSERT_TRUE(prepared) << name;
    const std::filesystem::path file = dir / (name + ".wasm");
    const std::filesystem::path original_file = dir / (name + ".original.wasm");
    write(file, *prepared);
    write(original_file, raw);
    EXPECT_EQ(run_text("wasm-validate " + file.string() + " 2>&1 && echo valid"), "valid\n") << name;
    const std::string wat = run_text("wasm2wat " + file.string());
    const std::string original = run_text("wasm2wat " + original_file.string());
    const std::string want = memory_text(original).empty() ? "(memory (;0;) 0 0)" : memory_text(original);
    EXPECT_NE(wat.find("(import \"wick\" \"memory\" " + want + ")"), std::string::npos) << name << "\n" << wat;
    EXPECT_EQ(wat.find("(memory (;0;)"), wat.find("(import \"wick\" \"memory\" (memory") + 24) << name;
    const auto info = read_wasm_module_info(*prepared);
    ASSERT_TRUE(info.ok()) << name;
    EXPECT_EQ(info->memory_count, 1u) << name;
  }
  // A module that imports a memory already is left alone.
  EXPECT_FALSE(import_memory(*import_memory(testing::fixture_module("behave"))));
}

// Modules the host cannot give its memory to are left for the engine to
// judge as they are.
TEST(ImportMemory, DeclinesWhatItCannotRewriteWhole) {
  const std::vector<std::uint8_t> header = {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00};
  auto module = [&](std::vector<std::uint8_t> sections) {
    std::vector<std::uint8_t> m = header;
    m.insert(m.end(), sections.begin(), sections.end());
    return m;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> module;
  } cases[] = {
      // One import of a function of type 0, then two bytes no entry reads:
      // the host's entry after them would be read from them.
      {"bytes past the last import",
       module({0x01, 0x04, 0x01, 0x60, 0x00, 0x00, 0x02, 0x09, 0x01, 0x01, 'm', 0x01, 'f', 0x00, 0x00, 0x07, 0x07})},
      {"two memories", module({0x05, 0x05, 0x02, 0x00, 0x01, 0x00, 0x02})},
      {"two import sections", module({0x01, 0x04, 0x01, 0x60, 0x00, 0x00, 0x02, 0x07, 0x01, 0x01, 'm',  0x01,
                                      'f',  0x00, 0x00, 0x02, 0x07, 0x01, 0x01, 'm',  0x01, 'g',  0x00, 0x00})},
      {"two memory sections", module({0x05, 0x03, 0x01, 0x00, 0x01, 0x05, 0x03, 0x01, 0x00, 0x02})},
      {"a shared memory", memory_module({0x03, 0x01, 0x02})},
      {"a 64-bit memory", memory_module({0x04, 0x01})},
      {"a memory section with bytes past its memory", memory_module({0x00, 0x01, 0x00})},
  };
  for (const Case& c : cases) EXPECT_FALSE(import_memory(c.module)) << c.name;
  // Without the stray bytes the same module is rewritten.
  EXPECT_TRUE(
      import_memory(module({0x01, 0x04, 0x01, 0x60, 0x00, 0x00, 0x02, 0x07, 0x01, 0x01, 'm', 0x01, 'f', 0x00, 0x00})));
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

  EXPECT_FALSE(
      read_wasm_module_info(std::vector<std::uint8_t>{0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x07, 0x09})
          .ok());
}

}  // namespace
}  // namespace wick
