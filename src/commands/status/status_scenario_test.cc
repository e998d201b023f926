// `status` end to end: the real binary in a working copy against the
// scripted HTTPS server on 127.0.0.1.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/hostile_values.h"
#include "commands/status/shared/kept_saves_to_show.h"
#include "commands/testing/working_copy_scenario.h"
#include "core/json.h"
#include "core/json_text.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save_record.h"

namespace wick {
namespace {

class StatusCommandTest : public WorkingCopyScenarioTest {};

TEST_F(StatusCommandTest, StatusOfTheOverlay) {
  change_overlay();

  const RunResult status = wickctl.run({"status"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.out, "base r3\nM layers/web.toml\nA layers2/new.toml  (1 syntax error(s))\nD routes/r.toml\n");

  const RunResult json = wickctl.run({"-o", "json", "status"});
  const Json parsed = Json::parse(json.out);
  EXPECT_EQ(parsed["files"], Json::parse(R"([{"change":"modified","path":"layers/web.toml"},
      {"change":"added","path":"layers2/new.toml"},{"change":"deleted","path":"routes/r.toml"}])"));
  EXPECT_TRUE(server.requests().size() == 1) << "status sends nothing";
}

// The state stored from a submit reply is still the server's text when
// status prints it, run after run: escaped, and kept on its line.
TEST_F(StatusCommandTest, StoredStateIsEscaped) {
  pull(3, {{"layers/web.toml", web}});
  for (const HostileValue& v : hostile_values()) {
    write(".glimmerwick/base.json", R"({"revision": 3, "change_set": {"id": "cs-1", "number": 12, "state": )" +
                                        json_string_literal(v.raw) + "}}\n");
    const RunResult r = wickctl.run({"status"});
    EXPECT_EQ(r.status, 0) << v.name << ": " << r.err;
    EXPECT_EQ(r.out, "base r3, change set CS-12 (" + v.shown + " when last submitted)\nno changes\n") << v.name;
    const RunResult json = wickctl.run({"-o", "json", "status"});
    EXPECT_EQ(Json::parse(json.out)["change_set"]["state"], v.raw) << v.name;
  }
}

// A file an update kept beside its target is no change of the working
// copy: listed apart from the changes, in text and JSON, until it is
// removed; `diff` of its path says what it is.
TEST_F(StatusCommandTest, KeptSavesAreListedApartUntilRemoved) {
  pull(3, {{"layers/web.toml", web}, {"layers/db.toml", db}});
  const KeptSave web_kept{"layers/web.toml", "layers/web.toml.saved-during-pull", "pull"};
  const KeptSave db_kept{"layers/db.toml", "layers/db.toml.saved-during-restore-2", "restore"};
  write(web_kept.kept_as, "saved\n");
  write(db_kept.kept_as, "saved\n");
  ASSERT_TRUE(record_kept_save(wc, web_kept, ".stage-Ab12cd", real_file_system()).ok());
  ASSERT_TRUE(record_kept_save(wc, db_kept, ".stage-Xy34zw", real_file_system()).ok());
  write("layers/db.toml", db + "# edited\n");

  const RunResult status = wickctl.run({"status"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.out,
            "base r3\nM layers/db.toml\n"
            "kept: layers/db.toml.saved-during-restore-2  (saved to layers/db.toml while the restore ran)\n"
            "kept: layers/web.toml.saved-during-pull  (saved to layers/web.toml while the pull ran)\n");
  const Json json = Json::parse(wickctl.run({"-o", "json", "status"}).out);
  EXPECT_EQ(json["files"], Json::parse(R"([{"change":"modified","path":"layers/db.toml"}])"));
  EXPECT_EQ(json["kept_saves"], Json::parse(R"([
      {"kept_as":"layers/db.toml.saved-during-restore-2","path":"layers/db.toml","running":"restore"},
      {"kept_as":"layers/web.toml.saved-during-pull","path":"layers/web.toml","running":"pull"}])"));

  const RunResult diff = wickctl.run({"diff", "layers/web.toml.saved-during-pull"});
  EXPECT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(diff.out, "");
  EXPECT_EQ(diff.err,
            "note: layers/web.toml.saved-during-pull is no spec file: it is what was saved to layers/web.toml while "
            "the pull ran, kept aside; compare it with layers/web.toml, and remove it when you are done\n");
  EXPECT_EQ(wickctl.run({"diff", "layers/web.toml"}).err, "");

  // Removed by the user, it is gone from the list.
  std::filesystem::remove(wc / web_kept.kept_as);
  std::filesystem::remove(wc / db_kept.kept_as);
  write("layers/db.toml", db);
  EXPECT_EQ(wickctl.run({"status"}).out, "base r3\nno changes\n");
  EXPECT_FALSE(Json::parse(wickctl.run({"-o", "json", "status"}).out).contains("kept_saves"));
}

// Every way `status` and `diff` are run: each reads the record of kept
// saves, whatever it shows, and warns of one it cannot read alike.
struct KeptSaveReader {
  std::vector<std::string> args;
};

std::vector<KeptSaveReader> kept_save_readers(const std::string& kept) {
  return {{{"status"}},         {{"-o", "json", "status"}}, {{"diff"}},
          {{"diff", "--stat"}}, {{"-o", "json", "diff"}},   {{"diff", kept}}};
}

std::string joined_args(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// A record of kept saves that cannot be read hides no file silently: status
// and diff, both of which read it, warn of it alike, say what becomes of it
// and what to do, and go on without it.
TEST_F(StatusCommandTest, AnUnreadableKeptSaveRecordIsWarnedOf) {
  pull(3, {{"layers/web.toml", web}});
  const std::string kept = "layers/web.toml.saved-during-pull";
  const std::filesystem::path record = wc / kKeptSavesRelative;
  // Read, it is set aside by the next kept save; anything but a file at
  // its place stops such a save until it is removed.
  const std::string set_aside_next =
      "\nThe files it names are not listed here. The next update that keeps a save beside its target sets it aside "
      "as .glimmerwick/kept-saves.unreadable and starts a new record; before or after that, read it, compare the "
      "files it names with their targets, then remove it.\n";
  const std::string remove_it =
      "\nOnly the record of the files kept beside their targets, a file, belongs there: an update that may keep one "
      "stops until it can write the record, and status and diff list none. Remove it once it holds nothing you "
      "need; the next kept save writes the record anew.\n";
  struct Case {
    std::string name;
    std::function<void()> spoil;
    std::string warning;
  };
  const Case cases[] = {
      {"a directory", [&] { std::filesystem::create_directory(record); },
       "warning: " + record.string() + " is not a regular file" + remove_it},
      {"a symbolic link", [&] { std::filesystem::create_symlink(wc / kept, record); },
       "warning: " + record.string() + " is a symbolic link" + remove_it},
      {"bytes that do not read", [&] { write(kKeptSavesRelative, "\xff{\n"); },
       "warning: reading " + record.string() + ": not a record of kept saves" + set_aside_next},
      // Printed, the name would make a line of its own choosing.
      {"a name with a line feed",
       [&] {
         write(kKeptSavesRelative, R"({"kept":[{"kept_as":"layers/web.toml.saved-during-pull\nerror: run wickctl )"
                                   R"(login","path":"layers/web.toml","running":"pull","stage":".stage-Ab12cd"}]})");
       },
       "warning: reading " + record.string() + ": not a record of kept saves" + set_aside_next},
  };
  write(kept, "saved\n");
  write(kept + "\nerror: run wickctl login", "saved\n");
  for (const Case& c : cases) {
    std::filesystem::remove_all(record);
    c.spoil();
    for (const KeptSaveReader& reader : kept_save_readers(kept)) {
      const std::string trace = c.name + ", " + joined_args(reader.args);
      const RunResult r = wickctl.run(reader.args);
      EXPECT_EQ(r.status, 0) << trace << ": " << r.err;
      EXPECT_EQ(r.err, c.warning) << trace;
    }
    EXPECT_EQ(wickctl.run({"status"}).out, "base r3\nno changes\n") << c.name;
  }
}

// A record that could not be read is set aside by the next save kept, not
// overwritten: status and diff name the file it lies in, beside the
// record the kept save started.
TEST_F(StatusCommandTest, ARecordSetAsideIsNamedWhereItLies) {
  pull(3, {{"layers/web.toml", web}, {"layers/db.toml", db}});
  const KeptSave web_kept{"layers/web.toml", "layers/web.toml.saved-during-pull", "pull"};
  write(web_kept.kept_as, "saved\n");
  write(kKeptSavesRelative, "{\"kept\":[{\"kept_as\":");
  ASSERT_TRUE(record_kept_save(wc, web_kept, ".stage-Ab12cd", real_file_system()).ok());
  const std::string warning = "warning: a record of kept saves that could not be read is set aside as " +
                              (wc / kUnreadableKeptSavesRelative).string() +
                              ": the files it names are not listed here; read it, then remove it\n";
  for (const KeptSaveReader& reader : kept_save_readers(web_kept.kept_as)) {
    const RunResult r = wickctl.run(reader.args);
    EXPECT_EQ(r.status, 0) << joined_args(reader.args) << ": " << r.err;
    const std::string note = reader.args.back() == web_kept.kept_as ? kept_save_diff_note(web_kept) + "\n" : "";
    EXPECT_EQ(r.err, warning + note) << joined_args(reader.args);
  }
  EXPECT_EQ(wickctl.run({"status"}).out,
            "base r3\nno changes\n"
            "kept: layers/web.toml.saved-during-pull  (saved to layers/web.toml while the pull ran)\n");
  EXPECT_EQ(read(kUnreadableKeptSavesRelative), "{\"kept\":[{\"kept_as\":");
}

TEST_F(StatusCommandTest, GrammarRefusals) { expect_refused({{"status", "x"}}); }

}  // namespace
}  // namespace wick
