// The working-copy commands end to end: a fixture that runs the real binary
// in a working copy against the scripted HTTPS server on 127.0.0.1.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "checks/spec_file.h"
#include "commands/testing/revision_archive_reply.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/file_stamp.h"

namespace wick {

inline std::string layer_text(const std::string& name, int precedence) {
  return "apiVersion = \"v1\"\nkind = \"Layer\"\n[metadata]\nname = \"" + name +
         "\"\nowner = \"team\"\n[spec]\nprecedence = " + std::to_string(precedence) +
         "\nagentKind = \"telegraf\"\nselector = {}\n";
}

// A layer in canonical form, as the server keeps it.
inline std::string canonical_layer(const std::string& path, const std::string& name, int precedence) {
  auto checked = canonical_spec_text(path, layer_text(name, precedence));
  const std::string* text = std::get_if<std::string>(&checked);
  return text ? *text : "<refused>";
}

class WorkingCopyScenarioTest : public ::testing::Test {
 protected:
  TestServer server;
  WickctlRunner wickctl;
  std::filesystem::path wc = wickctl.dir() / "wc";

  WorkingCopyScenarioTest() {
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", "wkt_test");
    wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    std::filesystem::create_directories(wc);
    wickctl.set_working_directory(wc);
  }

  const std::string web = canonical_layer("layers/web.toml", "web", 1);
  const std::string db = canonical_layer("layers/db.toml", "db", 2);

  // Pulls revision `revision` with these files into `wc`.
  void pull(int revision, const std::map<std::string, std::string>& files) {
    server.on("GET", revision_archive_target(revision), revision_archive_reply(files));
    const RunResult r = wickctl.run({"spec", "pull", "--revision", std::to_string(revision)});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  std::string read(const std::string& relative) const { return WickctlRunner::read_file(wc / relative); }
  void write(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories((wc / relative).parent_path());
    WickctlRunner::write_file(wc / relative, text);
  }
  // Pulls revision 3 and changes it every way the overlay knows: a file
  // changed in layout only, one added that is not TOML, one deleted, one
  // changed, and files that are not spec files.
  void change_overlay() {
    pull(3, {{"layers/web.toml", web}, {"layers/db.toml", db}, {"routes/r.toml", db}});
    write("layers/db.toml", layer_text("db", 2));  // layout only
    write("layers2/new.toml", "this is [[[ not toml");
    std::filesystem::remove(wc / "routes/r.toml");
    write("layers/web.toml", canonical_layer("layers/web.toml", "web", 5));
    write("notes.txt", "not spec");
    write(".hidden.toml", "skipped");
  }
  // Each command line is refused by the grammar (status 2) before any
  // request.
  void expect_refused(const std::vector<std::vector<std::string>>& lines) {
    for (const auto& args : lines) {
      const RunResult r = wickctl.run(args);
      EXPECT_EQ(r.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    }
    EXPECT_TRUE(server.requests().empty());
  }
  // Plants a record of unchanged files that holds `paths` with their
  // present stamps, as one written where the change time follows the
  // modification time would after an edit that put the times back.
  void plant_clean_record(const std::vector<std::string>& paths) const {
    const auto stat_of = [](const std::filesystem::path& path) {
      struct stat st {};
      ::stat(path.c_str(), &st);
      return st;
    };
    // Taken, it claims, ten seconds from now: every file looks older.
    const std::int64_t later = file_clock_now_ns() + std::int64_t{10'000'000'000};
    CleanFileRecord record{later, static_cast<std::uint64_t>(stat_of(wc / ".glimmerwick").st_dev), true, {}};
    for (const std::string& path : paths) {
      record.entries.push_back(
          {path, file_stamp_of(stat_of(wc / path)), file_stamp_of(stat_of(wc / ".glimmerwick/base" / path))});
    }
    write(kCleanFilesRelative, clean_file_record_text(record));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {later / 1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, (wc / kCleanFilesRelative).c_str(), times, 0);
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
};

}  // namespace wick
