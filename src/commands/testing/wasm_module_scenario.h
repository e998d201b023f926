// What the scenarios of the commands that run a catalog module share: the
// test modules as the scripted server sends them, a download cache below the
// working directory, and the check that the cache holds only what it should.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "core/testing/temp_dir.h"
#include "plugin/testing/fixtures.h"

namespace wick {

inline std::string module_bytes(const char* name) {
  const std::vector<std::uint8_t> bytes = testing::fixture_module(name);
  return {bytes.begin(), bytes.end()};
}

inline ScriptedReply module_reply(const char* name) { return ScriptedReply{.status = 200, .body = module_bytes(name)}; }

// The scenarios keep their cache below the working directory.
inline const std::pair<std::string, std::optional<std::string>> kCacheHere = {"XDG_CACHE_HOME", "{dir}/cache"};
inline const char* const kWasm = "cache/wickctl/wasm/";
// A server address the transport refuses before sending anything.
inline const std::pair<std::string, std::optional<std::string>> kNoServer = {"WICKCTL_SERVER",
                                                                             "https://127.0.0.1:99999"};

// A download cache holding `bytes` as the module of `digest_file`.
inline std::vector<ScenarioFile> cached_module(const std::string& digest_file, const std::string& bytes,
                                               const std::string& stored = "") {
  const std::string digest = testing::module_digest(bytes);
  return {{kWasm + digest + ".wasm", stored.empty() ? bytes : stored}, {kWasm + digest_file, digest + "\n"}};
}

// Every module file holds the bytes its name gives the digest of, every
// digest file names a module file, nothing else lies beside them, and
// `compiled` holds `compiled_files` files besides its key.
inline void expect_cache_intact(const std::filesystem::path& dir, std::size_t compiled_files) {
  const std::filesystem::path wasm = dir / kWasm;
  for (const auto& entry : std::filesystem::directory_iterator(wasm)) {
    const std::filesystem::path& path = entry.path();
    if (path.filename() == "compiled") {
      EXPECT_TRUE(entry.is_directory());
    } else if (path.extension() == ".wasm") {
      EXPECT_EQ(testing::module_digest(read_test_file(path)) + ".wasm", path.filename().string()) << path;
    } else if (path.extension() == ".sha256") {
      std::string digest = read_test_file(path);
      if (!digest.empty() && digest.back() == '\n') digest.pop_back();
      EXPECT_TRUE(std::filesystem::is_regular_file(wasm / (digest + ".wasm"))) << path;
    } else {
      ADD_FAILURE() << "unexpected file in the download cache: " << path;
    }
  }
  ASSERT_TRUE(std::filesystem::is_directory(wasm / "compiled"));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(wasm / "compiled")) {
    if (entry.path().filename() != "key") ++files;
  }
  EXPECT_EQ(files, compiled_files);
}

}  // namespace wick
