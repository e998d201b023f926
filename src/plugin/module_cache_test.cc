#include "plugin/module_cache.h"

#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/plugin_error.h"
#include "plugin/plugin_run.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

namespace fs = std::filesystem;
using testing::fixture_module;
using testing::make_runtime;

// A valid empty module made distinct by a custom section.
std::vector<std::uint8_t> numbered_module(int n) {
  const std::string name = "module-" + std::to_string(n);
  std::vector<std::uint8_t> m = {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x00};
  m.push_back(static_cast<std::uint8_t>(name.size() + 1));
  m.push_back(static_cast<std::uint8_t>(name.size()));
  m.insert(m.end(), name.begin(), name.end());
  return m;
}

// The compiled files and temporaries of a cache directory (not its key).
std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename() != "key") out.push_back(entry.path());
  }
  return out;
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ino_t inode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_ino;
}

TEST(ModuleCache, SameBytesAreCompiledOnce) {
  const fs::path dir = testing::fresh_temp_dir("compiled");
  PluginLimits limits = command_plugin_limits(dir);
  auto runtime = make_runtime(limits);
  const auto bytes = fixture_module("behave");

  auto first = get_module(*runtime, ModuleRef::bytes(bytes));
  ASSERT_TRUE(first.ok()) << first.error().to_string();
  ASSERT_EQ(files_in(dir).size(), 1u);
  // A second request finds the module in memory: no file is looked at or
  // written again.
  fs::remove(files_in(dir)[0]);
  auto second = get_module(*runtime, ModuleRef::bytes(bytes));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(first->get(), second->get());
  EXPECT_TRUE(files_in(dir).empty());
}

TEST(ModuleCache, EvictsFirstInFirstOut) {
  struct Case {
    std::size_t cached_modules;
    std::size_t kept;
  } cases[] = {{8, 8}, {0, 1}};
  for (const Case& c : cases) {
    PluginLimits limits;
    limits.cached_modules = c.cached_modules;
    auto runtime = make_runtime(limits);
    std::vector<ModuleId> ids;
    for (int i = 0; i <= static_cast<int>(c.kept); ++i) {
      if (ids.size() == c.kept) {
        // Using the oldest module does not refresh its place.
        ASSERT_TRUE(get_module(*runtime, ModuleRef::id(ids.front())).ok());
      }
      auto id = load_or_compile_module(*runtime, numbered_module(i));
      ASSERT_TRUE(id.ok()) << id.error().to_string();
      ids.push_back(*id);
    }
    EXPECT_FALSE(lookup_cached_module(*runtime, ids.front())) << c.cached_modules;
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_TRUE(lookup_cached_module(*runtime, ids[i]));
    EXPECT_EQ(runtime->modules.order.size(), c.kept);
  }
}

TEST(ModuleCache, UnknownIdIsNotLoaded) {
  auto runtime = make_runtime();
  const ModuleId id = module_id_of(numbered_module(1));
  auto got = get_module(*runtime, ModuleRef::id(id));
  auto e = testing::plugin_failure(got);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind(), PluginError::Kind::NotLoaded);
  EXPECT_EQ(e->message(), "module " + to_string(id) + " is not loaded");
}

TEST(ModuleCache, CompiledFileNameCarriesIdAndCompatibilityHash) {
  const fs::path dir = testing::fresh_temp_dir("compiled");
  PluginLimits limits = command_plugin_limits(dir);
  auto runtime = make_runtime(limits);
  const auto bytes = fixture_module("behave");
  ASSERT_TRUE(load_or_compile_module(*runtime, bytes).ok());
  const auto files = files_in(dir);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                               std::regex(to_string(module_id_of(bytes)) + "-[0-9a-f]{16}\\.cwasm")))
      << files[0];
  EXPECT_EQ(files[0], compiled_module_path(dir, module_id_of(bytes), compatibility_hash(limits)));

  // Runtimes whose limits prepare the module differently never share files.
  PluginLimits smaller = limits;
  smaller.memory_bytes = 64 << 20;
  EXPECT_NE(compatibility_hash(smaller), compatibility_hash(limits));
  PluginLimits fuelled = limits;
  fuelled.fuel = 10;
  EXPECT_NE(compatibility_hash(fuelled), compatibility_hash(limits));
  PluginLimits other_output = limits;
  other_output.stdout_bytes = 10;
  EXPECT_EQ(compatibility_hash(other_output), compatibility_hash(limits));
}

TEST(ModuleCache, LaterRuntimeLoadsTheFile) {
  const fs::path dir = testing::fresh_temp_dir("compiled");
  PluginLimits limits = command_plugin_limits(dir);
  const auto bytes = fixture_module("behave");
  fs::path file;
  {
    auto runtime = make_runtime(limits);
    ASSERT_TRUE(load_or_compile_module(*runtime, bytes).ok());
    file = files_in(dir).at(0);
  }
  const ino_t written = inode_of(file);
  auto runtime = make_runtime(limits);
  auto out = run_module_output(*runtime, ModuleRef::bytes(bytes), "echo loaded", UtcTime{});
  ASSERT_TRUE(out.ok()) << out.error().to_string();
  EXPECT_EQ(*out, "loaded");
  // A compilation would have renamed a new file into place.
  EXPECT_EQ(inode_of(file), written);
  EXPECT_EQ(files_in(dir).size(), 1u);
}

TEST(ModuleCache, DamagedFilesAreReplacedSilently) {
  const auto bytes = fixture_module("behave");
  struct Case {
    const char* name;
    void (*damage)(const fs::path&);
  } cases[] = {
      {"truncated", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"empty", [](const fs::path& p) { fs::resize_file(p, 0); }},
      {"payload changed",
       [](const fs::path& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(-1, std::ios::end);
         f.put('\x01');
       }},
  };
  for (const Case& c : cases) {
    const fs::path dir = testing::fresh_temp_dir(c.name);
    PluginLimits limits = command_plugin_limits(dir);
    const fs::path file = compiled_module_path(dir, module_id_of(bytes), compatibility_hash(limits));
    { ASSERT_TRUE(load_or_compile_module(*make_runtime(limits), bytes).ok()); }
    const auto good_size = fs::file_size(file);
    c.damage(file);
    auto runtime = make_runtime(limits);
    auto out = run_module_output(*runtime, ModuleRef::bytes(bytes), "echo fine", UtcTime{});
    ASSERT_TRUE(out.ok()) << c.name << ": " << out.error().to_string();
    EXPECT_EQ(*out, "fine");
    EXPECT_EQ(fs::file_size(file), good_size) << c.name;
  }
}

// An entry that is no regular file where the compiled file (or the key)
// belongs is ignored like a file that cannot be read: the module is
// compiled again and a file takes the entry's place, so that no later run
// fails on it.
TEST(ModuleCache, EntriesThatAreNoFilesAreCompiledAgain) {
  const auto bytes = fixture_module("behave");
  struct Case {
    const char* name;
    bool key;  // the entry stands where the key belongs
    void (*make)(const fs::path&);
  } cases[] = {
      {"an empty directory", false, [](const fs::path& p) { fs::create_directory(p); }},
      {"a directory holding files", false,
       [](const fs::path& p) {
         fs::create_directories(p / "sub");
         std::ofstream(p / "sub" / "f") << "x";
       }},
      {"a FIFO", false, [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to a directory", false,
       [](const fs::path& p) {
         fs::create_directory(p.string() + ".target");
         fs::create_directory_symlink(p.string() + ".target", p);
       }},
      {"a directory where the key belongs", true, [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const Case& c : cases) {
    const fs::path dir = testing::fresh_temp_dir("entry");
    PluginLimits limits = command_plugin_limits(dir);
    const fs::path file =
        c.key ? dir / "key" : compiled_module_path(dir, module_id_of(bytes), compatibility_hash(limits));
    c.make(file);
    for (int run = 0; run < 2; ++run) {
      auto runtime = make_runtime(limits);
      auto out = run_module_output(*runtime, ModuleRef::bytes(bytes), "echo fine", UtcTime{});
      ASSERT_TRUE(out.ok()) << c.name << ", run " << run << ": " << out.error().to_string();
      EXPECT_EQ(*out, "fine") << c.name;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.name;
  }
}

// A compiled file is machine code that runs unchecked. One planted in the
// cache under the module's name, with a header naming the module and a
// payload matching the digest beside it, must not run: only a file signed
// with the directory's key does, and the planted one is compiled again
// and replaced.
TEST(ModuleCache, PlantedCompiledFileNeverRuns) {
  const fs::path dir = testing::fresh_temp_dir("planted");
  PluginLimits limits = command_plugin_limits(dir);
  const auto wanted = fixture_module("behave");
  const auto planted = fixture_module("trap");
  const fs::path wanted_file = compiled_module_path(dir, module_id_of(wanted), compatibility_hash(limits));
  const fs::path planted_file = compiled_module_path(dir, module_id_of(planted), compatibility_hash(limits));
  { ASSERT_TRUE(load_or_compile_module(*make_runtime(limits), planted).ok()); }
  // The trapping module's own file, its header made to name the wanted
  // module.
  std::string bytes = file_bytes(planted_file);
  const ModuleId from = module_id_of(planted);
  const ModuleId to = module_id_of(wanted);
  const auto at = bytes.find(std::string(from.digest.begin(), from.digest.end()));
  ASSERT_NE(at, std::string::npos);
  std::copy(to.digest.begin(), to.digest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  std::ofstream(wanted_file, std::ios::binary) << bytes;

  auto runtime = make_runtime(limits);
  auto out = run_module_output(*runtime, ModuleRef::bytes(wanted), "echo genuine", UtcTime{});
  ASSERT_TRUE(out.ok()) << out.error().to_string();
  EXPECT_EQ(*out, "genuine");
  EXPECT_NE(file_bytes(wanted_file), bytes);

  // A genuine file of another cache directory is not this one's either.
  const fs::path other_dir = testing::fresh_temp_dir("other");
  PluginLimits other = command_plugin_limits(other_dir);
  { ASSERT_TRUE(load_or_compile_module(*make_runtime(other), planted).ok()); }
  fs::copy_file(compiled_module_path(other_dir, from, compatibility_hash(other)), planted_file,
                fs::copy_options::overwrite_existing);
  const std::string copied = file_bytes(planted_file);
  { ASSERT_TRUE(load_or_compile_module(*make_runtime(limits), planted).ok()); }
  EXPECT_NE(file_bytes(planted_file), copied);
}

// A genuine file of this very cache, signed with its key, renamed to
// another module's name: its header names the module it was compiled
// from, so it never runs as the other one, which is compiled again.
TEST(ModuleCache, GenuineFileUnderAnotherModulesNameNeverRuns) {
  const fs::path dir = testing::fresh_temp_dir("renamed");
  PluginLimits limits = command_plugin_limits(dir);
  const auto wanted = fixture_module("behave");
  const auto other = fixture_module("trap");
  const fs::path wanted_file = compiled_module_path(dir, module_id_of(wanted), compatibility_hash(limits));
  const fs::path other_file = compiled_module_path(dir, module_id_of(other), compatibility_hash(limits));
  { ASSERT_TRUE(load_or_compile_module(*make_runtime(limits), other).ok()); }
  fs::rename(other_file, wanted_file);
  const std::string renamed = file_bytes(wanted_file);

  auto runtime = make_runtime(limits);
  auto out = run_module_output(*runtime, ModuleRef::bytes(wanted), "echo genuine", UtcTime{});
  ASSERT_TRUE(out.ok()) << out.error().to_string();
  EXPECT_EQ(*out, "genuine");
  EXPECT_NE(file_bytes(wanted_file), renamed);
}

// Compiling runs before the time limit: a module past the size bound is
// refused before it, and leaves no file.
TEST(ModuleCache, ModulesPastTheSizeBoundAreNotCompiled) {
  const auto bytes = fixture_module("behave");
  struct Case {
    const char* name;
    std::size_t bound;
    bool compiled;
  } cases[] = {
      {"at the bound", bytes.size(), true},
      {"one byte over", bytes.size() - 1, false},
  };
  for (const Case& c : cases) {
    const fs::path dir = testing::fresh_temp_dir("bound");
    PluginLimits limits = command_plugin_limits(dir);
    limits.module_bytes = c.bound;
    auto runtime = make_runtime(limits);
    auto id = load_or_compile_module(*runtime, bytes);
    EXPECT_EQ(id.ok(), c.compiled) << c.name;
    EXPECT_EQ(files_in(dir).size(), c.compiled ? 1u : 0u) << c.name;
    if (c.compiled) continue;
    auto e = testing::plugin_failure(id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message(), "compiling the module: module larger than " + std::to_string(c.bound) + " bytes");
  }
  EXPECT_EQ(PluginLimits{}.module_bytes, std::size_t{64} << 20);
}

TEST(ModuleCache, RefusedBytesLeaveNoFile) {
  const fs::path dir = testing::fresh_temp_dir("compiled");
  PluginLimits limits = command_plugin_limits(dir);
  auto runtime = make_runtime(limits);
  const std::vector<std::uint8_t> not_wasm = {0x00, 0x61, 0x73, 0x6d, 0x02};
  auto id = load_or_compile_module(*runtime, not_wasm);
  auto e = testing::plugin_failure(id);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind(), PluginError::Kind::Compile);
  EXPECT_TRUE(files_in(dir).empty());
}

TEST(ModuleCache, FileFailuresNameThePath) {
  const auto bytes = fixture_module("behave");
  {
    // The directory vanished after the runtime made it: the temporary file
    // cannot be written.
    const fs::path dir = testing::fresh_temp_dir("gone");
    PluginLimits limits = command_plugin_limits(dir);
    auto runtime = make_runtime(limits);
    fs::remove_all(dir);
    auto id = load_or_compile_module(*runtime, bytes);
    auto e = testing::plugin_failure(id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), PluginError::Kind::Cache);
    EXPECT_TRUE(
        std::regex_match(e->path().filename().string(), std::regex("tmp" + std::to_string(::getpid()) + "-[0-9]+")))
        << e->path();
    EXPECT_EQ(e->message(), "module cache " + e->path().string() + ": No such file or directory (os error 2)");
  }
  {
    // The final name is past the system's path limit while the temporary's
    // is not: the rename fails. (A directory at the final name no longer
    // does: it is replaced.)
    std::string long_dir = testing::fresh_temp_dir("blocked");
    const std::size_t final_name =
        to_string(module_id_of(bytes)).size() + std::string("-0123456789abcdef.cwasm").size();
    while (long_dir.size() + 1 + final_name < PATH_MAX) {
      long_dir += "/" + std::string(std::min<std::size_t>(200, PATH_MAX - final_name - long_dir.size()), 'd');
    }
    const fs::path dir = long_dir;
    fs::create_directories(dir);
    PluginLimits limits = command_plugin_limits(dir);
    const fs::path final_path = compiled_module_path(dir, module_id_of(bytes), compatibility_hash(limits));
    auto runtime = make_runtime(limits);
    auto id = load_or_compile_module(*runtime, bytes);
    auto e = testing::plugin_failure(id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), PluginError::Kind::Cache);
    EXPECT_EQ(e->path(), final_path);
    EXPECT_TRUE(e->message().starts_with("module cache " + final_path.string() + ": ")) << e->message();
  }
}

TEST(ModuleCache, WithoutADirectoryNothingIsWritten) {
  const fs::path dir = testing::fresh_temp_dir("cwd");
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  {
    auto runtime = make_runtime();
    auto out = run_module_output(*runtime, ModuleRef::bytes(fixture_module("behave")), "echo x", UtcTime{});
    EXPECT_TRUE(out.ok());
  }
  fs::current_path(previous);
  EXPECT_TRUE(files_in(dir).empty());
}

TEST(ModuleCache, ConcurrentRequestsShareOneCompilation) {
  const fs::path dir = testing::fresh_temp_dir("compiled");
  auto runtime = make_runtime(command_plugin_limits(dir));
  const auto bytes = fixture_module("behave");
  std::vector<const PreparedModule*> got(4, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] {
      auto module = get_module(*runtime, ModuleRef::bytes(bytes));
      if (module.ok()) got[i] = module->get();
    });
  }
  for (auto& t : threads) t.join();
  for (const PreparedModule* p : got) EXPECT_EQ(p, got[0]);
  EXPECT_NE(got[0], nullptr);
  EXPECT_EQ(files_in(dir).size(), 1u);
}

}  // namespace
}  // namespace wick
