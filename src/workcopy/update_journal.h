// The journal of a working-copy update, `.glimmerwick/journal.json`: the
// record that makes the switch one unit (working_copy_update.h). Written
// once the staging directory is durable, it says which staged files go
// where; a command that finds it completes the switch from it alone
// (settle_working_copy.h). Its text, and reading and writing it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/process_identity.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_system.h"

namespace wick {

inline constexpr const char* kJournalRelative = ".glimmerwick/journal.json";

// What the update does ("checkout of r3"), its staging directory (a name in
// `.glimmerwick`), the spec paths it writes (from the staging directory)
// and removes, and what those held when the update was decided on, for a
// later command to check before it completes the switch (none in journals
// of earlier versions), with the command that decided ("pull"); and the
// directories of the working copy where another file system is mounted
// that some targets lie on, each of which holds a staging directory of the
// update's own for them (update_mounts.h), in `path` order; and the
// process that writes it, so that no command completes the journal while
// that process runs (none in journals of earlier versions).
struct UpdateJournal {
  std::string what;
  std::string stage;
  std::vector<std::string> write;
  std::vector<std::string> remove;
  ExpectedTargets expected{};
  std::string running{};
  std::vector<std::string> mounts{};
  std::optional<ProcessIdentity> holder{};

  bool operator==(const UpdateJournal&) const = default;
};

// Every target of the journal: those it writes, then those it removes.
std::vector<std::string> journal_targets(const UpdateJournal& journal);

// The journal file's text: one line of JSON.
std::string update_journal_text(const UpdateJournal& journal);

// Reads a journal strictly, since it says which files to move where: a text
// `what` without control characters, a staging directory named as writers
// name it, and spec paths only. Anything else fails as "not a journal of a
// working-copy update".
Result<UpdateJournal> parse_update_journal(std::string_view text);

std::filesystem::path update_journal_path(const std::filesystem::path& root);

// True when the working copy at `root` has a journal (or anything at its
// place, a link included).
bool has_update_journal(const std::filesystem::path& root, FileSystem& fs);

// The journal of the working copy at `root`, read within its bound. A
// link at its place is refused as links on the way to any target are:
// what it leads to is no record of this working copy.
Result<UpdateJournal> read_update_journal(const std::filesystem::path& root, FileSystem& fs);

// Writes the journal, durably, in one step: from here on the update is
// committed.
Status write_update_journal(const std::filesystem::path& root, const UpdateJournal& journal, FileSystem& fs);

// Removes it, durably, once its switch is made.
Status remove_update_journal(const std::filesystem::path& root, FileSystem& fs);

// Where the journal of a switch that was made waits until the files the
// switch took away have had their last look: in its staging directory
// `stage`, "{marker}/{stage}/journal.json".
std::string set_aside_journal_relative(std::string_view stage);

// Moves the journal there, durably: the update is made, and what the
// journal still says is what the switch took away and why.
Status set_journal_aside(const std::filesystem::path& root, const UpdateJournal& journal, FileSystem& fs);

// The journal set aside in `stage`, read as strictly as the journal, and
// naming that staging directory.
Result<UpdateJournal> read_set_aside_journal(const std::filesystem::path& root, std::string_view stage, FileSystem& fs);

// Where the journal set aside goes once every file its switch took away
// is released, when a staging directory of it on a mount could not be
// removed whole (update_mounts.h): "{marker}/{stage}/left-on-mounts.json".
// Its stage is then a leftover no command completes again, whose removal
// (update_leftovers.h) finds the stages on mounts by it.
std::string left_on_mounts_journal_relative(std::string_view stage);

// That journal, read as the one set aside is.
Result<UpdateJournal> read_left_on_mounts_journal(const std::filesystem::path& root, std::string_view stage,
                                                  FileSystem& fs);

}  // namespace wick
