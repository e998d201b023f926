/*
 * Turns an UpdateJournal into one line of JSON and back, and moves that text between its places in
 * the marker directory. Reads go through read_journal_at, which refuses links before
 * parse_update_journal checks the text; a journal read from a staging directory must also name
 * that directory. The parser fills the write and remove lists first, because expectations and
 * mounts are checked against those targets. An update writes its journal, then either sets it
 * aside in its stage or removes it.
 */
#include "workcopy/update_journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "checks/spec_file.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/unicode.h"
#include "workcopy/file_access.h"
#include "workcopy/holder_record.h"
#include "workcopy/kept_save.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// The members of a journal whose update checks its targets: what each
// held when the update was decided on (its digest, or null where no file
// was), and the command, which names the files kept beside targets.
void add_expectations(const UpdateJournal& journal, Json& text) {
  // Both members are written or neither, since read_expectations takes a text that lacks both but
  // refuses one that has only one of them.
  if (journal.expected.empty() && journal.running.empty()) return;
  Json expect = Json::object();
  for (const auto& [path, content] : journal.expected) {
    expect[path] = content.sha256 ? Json(*content.sha256) : Json(nullptr);
  }
  text["expect"] = std::move(expect);
  text["running"] = journal.running;
}

// Reads the members add_expectations writes, which journals of earlier
// versions lack; false when they are there but not as written: digests of
// the journal's own targets only.
bool read_expectations(const Json& value, UpdateJournal& journal) {
  const Json& expect = member_or_null(value, "expect");
  const Json& running = member_or_null(value, "running");
  if (expect.is_null() && running.is_null()) return true;
  if (!expect.is_object() || !running.is_string() || !is_command_word(running.get_ref<const std::string&>())) {
    return false;
  }
  journal.running = running.get<std::string>();
  // The write and remove lists must be filled by now; read before them, each expectation would
  // seem to name a foreign path.
  const std::vector<std::string> listed = journal_targets(journal);
  const std::set<std::string> targets(listed.begin(), listed.end());
  for (const auto& [path, digest] : expect.items()) {
    // With targets layers/a.toml and layers/b.toml, a digest for layers/c.toml refuses the whole
    // journal. A target without an expectation passes.
    if (!targets.contains(path)) return false;
    if (digest.is_null()) {
      journal.expected[path] = ExpectedContent::absent();
    } else if (digest.is_string() && is_sha256_hex(digest.get_ref<const std::string&>())) {
      journal.expected[path] = ExpectedContent{digest.get<std::string>()};
    } else {
      return false;
    }
  }
  return true;
}

// The journal at `relative` below `root`, never through a link.
Result<UpdateJournal> read_journal_at(const std::filesystem::path& root, const std::string& relative, FileSystem& fs) {
  const std::filesystem::path path = root / relative;
  // Checked ahead of the read, so that a link on the way is reported as a refusal and what it
  // leads to is not opened here.
  if (Status link = refuse_links_below(root, relative, fs); !link) {
    return std::move(link).error().context("refusing the journal " + path.string());
  }
  WICK_ASSIGN(std::string text, with_reading_context(read_regular_file(path, fs), path));
  return with_reading_context(parse_update_journal(text), path);
}

// Reads the mounts a journal lists, which only journals of updates with
// targets on another file system have: each a directory above one of its
// targets, listed once, in order, so that no journal sends a staging
// directory anywhere else.
bool read_mounts(const Json& value, UpdateJournal& journal) {
  const Json& mounts = member_or_null(value, "mounts");
  if (mounts.is_null()) return true;
  // An empty list is refused because update_journal_text leaves the member out when there are no
  // mounts.
  if (!mounts.is_array() || mounts.empty()) return false;
  const std::vector<std::string> targets = journal_targets(journal);
  for (const Json& item : mounts) {
    if (!item.is_string()) return false;
    const std::string& mount = item.get_ref<const std::string&>();
    const bool above_a_target = std::any_of(targets.begin(), targets.end(), [&](const std::string& target) {
      // The size test comes first, which keeps the index in range and asks for a name after the
      // slash. For layers/a.toml (13 characters), the mount "layers" passes: 13 > 7 and character
      // 6 is '/'. "lay" fails, as character 3 is 'e'.
      return target.size() > mount.size() + 1 && target.starts_with(mount) && target[mount.size()] == '/';
    });
    if (mount.empty() || !above_a_target) return false;
    // One comparison with the last mount catches both repeats and disorder: "layers" then
    // "layers/old" passes, the reverse does not. The writer keeps the order it is given, so
    // journal.mounts must be sorted before it is written.
    if (!journal.mounts.empty() && journal.mounts.back() >= mount) return false;
    journal.mounts.push_back(mount);
  }
  return true;
}

// A journal kept in its staging directory `stage`, at `relative`: it
// names that directory.
Result<UpdateJournal> read_journal_of_stage(const std::filesystem::path& root, std::string_view stage,
                                            const std::string& relative, FileSystem& fs) {
  WICK_ASSIGN(UpdateJournal journal, read_journal_at(root, relative, fs));
  // A well-formed journal that names another stage fails with the same message as a damaged one.
  if (journal.stage != stage) {
    return with_reading_context(Result<UpdateJournal>(Error("not a journal of a working-copy update")),
                                root / relative);
  }
  return journal;
}

}  // namespace

std::vector<std::string> journal_targets(const UpdateJournal& journal) {
  // Nothing is merged: a path in both lists appears twice.
  std::vector<std::string> targets = journal.write;
  targets.insert(targets.end(), journal.remove.begin(), journal.remove.end());
  return targets;
}

std::string update_journal_text(const UpdateJournal& journal) {
  Json text{{"remove", string_array(journal.remove)},
            {"stage", journal.stage},
            {"what", journal.what},
            {"write", string_array(journal.write)}};
  add_expectations(journal, text);
  if (!journal.mounts.empty()) text["mounts"] = string_array(journal.mounts);
  if (journal.holder) text["holder"] = holder_json(*journal.holder);
  return to_json_compact(text) + "\n";
}

Result<UpdateJournal> parse_update_journal(std::string_view text) {
  const std::optional<Json> value = parse_json(text);
  const Error damaged("not a journal of a working-copy update");
  if (!value || !value->is_object()) return damaged;
  UpdateJournal journal;
  const Json& what = member_or_null(*value, "what");
  const Json& stage = member_or_null(*value, "stage");
  // A missing member reads as null and so fails here too.
  if (!what.is_string() || !stage.is_string()) return damaged;
  journal.what = what.get<std::string>();
  journal.stage = stage.get<std::string>();
  // The text goes into a note on the terminal.
  for (unsigned char c : journal.what) {
    // The unsigned type matters: bytes of multi-byte UTF-8 are 0x80 or more, and as signed values
    // would fall below 0x20. "é" (0xC3 0xA9) passes, a newline (0x0A) does not.
    if (c < 0x20 || c == 0x7f) return damaged;
  }
  if (!is_valid_utf8(journal.what) || !is_stage_name(journal.stage)) return damaged;
  // Both lists must be there, though either may be empty.
  for (auto [key, list] : {std::pair{"write", &journal.write}, std::pair{"remove", &journal.remove}}) {
    const Json& items = member_or_null(*value, key);
    if (!items.is_array()) return damaged;
    for (const Json& item : items) {
      if (!item.is_string() || !is_valid_spec_path(item.get_ref<const std::string&>())) return damaged;
      list->push_back(item.get<std::string>());
    }
  }
  // Has to follow the loop above, as both readers look up the targets it collected.
  if (!read_expectations(*value, journal) || !read_mounts(*value, journal)) return damaged;
  if (const Json& holder = member_or_null(*value, "holder"); !holder.is_null()) {
    journal.holder = holder_from_json(holder);
    // A holder that is there but unreadable refuses the journal. Taken as absent, it would hide
    // that the writing process may still run.
    if (!journal.holder) return damaged;
  }
  return journal;
}

std::filesystem::path update_journal_path(const std::filesystem::path& root) { return root / kJournalRelative; }

bool has_update_journal(const std::filesystem::path& root, FileSystem& fs) {
  struct stat st;
  // The link itself is looked at, so a dangling one counts. Any failure of the call, not just a
  // missing file, gives false.
  return fs.lstat(update_journal_path(root), st) == 0;
}

Result<UpdateJournal> read_update_journal(const std::filesystem::path& root, FileSystem& fs) {
  return read_journal_at(root, kJournalRelative, fs);
}

Status write_update_journal(const std::filesystem::path& root, const UpdateJournal& journal, FileSystem& fs) {
  return fs.replace_file(update_journal_path(root), update_journal_text(journal));
}

Status remove_update_journal(const std::filesystem::path& root, FileSystem& fs) {
  // A journal already gone counts as removed, so the call can be repeated.
  if (const int error = fs.unlink(update_journal_path(root)); error != 0 && error != ENOENT) {
    return writing_error(system_error(error), update_journal_path(root));
  }
  // The removal is a change to the directory; without the sync, a crash could bring the journal's
  // name back.
  fs.sync_directory(root / kMarkerDir);
  return {};
}

std::string set_aside_journal_relative(std::string_view stage) {
  // The stage goes into the path as given. One taken from a parsed journal has passed
  // is_stage_name.
  return std::string(kMarkerDir) + "/" + std::string(stage) + "/journal.json";
}

Status set_journal_aside(const std::filesystem::path& root, const UpdateJournal& journal, FileSystem& fs) {
  const std::filesystem::path aside = root / set_aside_journal_relative(journal.stage);
  // ENOENT means that the stage or the journal itself is missing; the removal below copes with
  // either.
  if (const int error = fs.rename(update_journal_path(root), aside, RenameMode::Replacing); error != 0) {
    // No staging directory left to release anything from.
    if (error == ENOENT) return remove_update_journal(root, fs);
    return writing_error(system_error(error), aside);
  }
  // The directory that gains the name is synced before the one that loses it, so that the loss is
  // not made durable ahead of the new place.
  fs.sync_directory(root / kMarkerDir / journal.stage);
  fs.sync_directory(root / kMarkerDir);
  return {};
}

Result<UpdateJournal> read_set_aside_journal(const std::filesystem::path& root, std::string_view stage,
                                             FileSystem& fs) {
  return read_journal_of_stage(root, stage, set_aside_journal_relative(stage), fs);
}

std::string left_on_mounts_journal_relative(std::string_view stage) {
  return std::string(kMarkerDir) + "/" + std::string(stage) + "/left-on-mounts.json";
}

Result<UpdateJournal> read_left_on_mounts_journal(const std::filesystem::path& root, std::string_view stage,
                                                  FileSystem& fs) {
  // Goes through the same link, text and stage checks as the journal set aside; only the file name
  // differs.
  return read_journal_of_stage(root, stage, left_on_mounts_journal_relative(stage), fs);
}

}  // namespace wick
