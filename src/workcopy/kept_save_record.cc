#include "workcopy/kept_save_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "checks/spec_file.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/text.h"
#include "core/unicode.h"
#include "workcopy/file_access.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// A few kept files in any real working copy; a record past this is none.
constexpr std::size_t kKeptSaveRecordLimit = std::size_t{1} << 20;

// Far more records set aside than one working copy ever gathers.
constexpr int kMostUnreadableRecords = 100;

Error damaged_record() { return Error("not a record of kept saves"); }

std::filesystem::path unreadable_record_path(const std::filesystem::path& root, int n) {
  return root / (std::string(kUnreadableKeptSavesRelative) + (n == 1 ? "" : "-" + std::to_string(n)));
}

std::string_view kept_directory_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// A kept file lies in its target's directory, under a name of its own that
// ends in what the command that kept it adds ("-2" ... after that).
bool is_kept_name(const KeptSave& kept) {
  const std::string_view dir = kept_directory_of(kept.path);
  if (!std::string_view(kept.kept_as).starts_with(dir)) return false;
  const std::string_view name = std::string_view(kept.kept_as).substr(dir.size());
  if (name.empty() || name.starts_with('.') || name.find('/') != std::string_view::npos) return false;
  // Printed by status and diff: nothing in it may steer a terminal.
  if (!is_valid_utf8(name) || has_control_character(name)) return false;
  return name.find(".saved-during-" + kept.running) != std::string_view::npos;
}

const std::string* record_text_member(const Json& object, std::string_view key) {
  const Json& value = member_or_null(object, key);
  return value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
}

std::vector<RecordedKeptSave> still_there(const std::filesystem::path& root, std::vector<RecordedKeptSave> entries,
                                          FileSystem& fs) {
  std::erase_if(entries, [&](const RecordedKeptSave& entry) {
    return !is_regular_file_no_follow(root / entry.save.kept_as, fs);
  });
  return entries;
}

Result<std::vector<RecordedKeptSave>> read_record(const std::filesystem::path& root, FileSystem& fs) {
  const std::filesystem::path path = root / kKeptSavesRelative;
  struct stat st;
  if (fs.lstat(path, st) == ENOENT) return std::vector<RecordedKeptSave>();
  WICK_TRY(check_kept_save_record_place(root, fs));
  Result<std::string> text = with_reading_context(read_regular_file(path, fs), path);
  if (!text) return Error(UnreadableKeptSaveRecord(text.error()));
  if (text->size() > kKeptSaveRecordLimit)
    return Error(UnreadableKeptSaveRecord(reading_error(damaged_record(), path)));
  Result<std::vector<RecordedKeptSave>> entries = parse_kept_save_record(*text);
  if (!entries) return Error(UnreadableKeptSaveRecord(reading_error(std::move(entries).error(), path)));
  return entries;
}

// Moves the record, which cannot be read, to the first free name of its
// own beside it: its bytes stay for the user, and the kept files it names
// are not dropped from it unseen.
Status set_aside_unreadable_record(FileSystem& fs, const FileSystemAbilities& can, const std::filesystem::path& root) {
  const std::filesystem::path record = root / kKeptSavesRelative;
  for (int n = 1; n <= kMostUnreadableRecords; ++n) {
    const std::filesystem::path aside = unreadable_record_path(root, n);
    const int moved = rename_without_replacing(fs, can, record, aside);
    if (moved == 0) return {};
    if (moved != EEXIST) return writing_error(system_error(moved), aside);
  }
  return writing_error(Error("every name for a record set aside is taken"), unreadable_record_path(root, 1));
}

Status add_to_record(FileSystem& fs, const FileSystemAbilities& can, const std::filesystem::path& root,
                     const KeptSave& kept, std::string_view stage) {
  // Written where the path leads: never through a planted link.
  WICK_TRY(check_kept_save_record_place(root, fs));
  Result<std::vector<RecordedKeptSave>> read = read_record(root, fs);
  if (!read) WICK_TRY(set_aside_unreadable_record(fs, can, root));
  std::vector<RecordedKeptSave> entries =
      read ? still_there(root, std::move(*read), fs) : std::vector<RecordedKeptSave>();
  std::erase_if(entries, [&](const RecordedKeptSave& entry) { return entry.save.kept_as == kept.kept_as; });
  entries.push_back(RecordedKeptSave{kept, std::string(stage)});
  return fs.replace_file(root / kKeptSavesRelative, kept_save_record_text(entries));
}

}  // namespace

std::string kept_save_record_text(const std::vector<RecordedKeptSave>& entries) {
  std::map<std::string, const RecordedKeptSave*> by_kept_as;
  for (const RecordedKeptSave& entry : entries) by_kept_as[entry.save.kept_as] = &entry;
  Json kept = Json::array();
  for (const auto& [kept_as, entry] : by_kept_as) {
    kept.push_back(Json{
        {"kept_as", kept_as}, {"path", entry->save.path}, {"running", entry->save.running}, {"stage", entry->stage}});
  }
  return to_json_compact(Json{{"kept", std::move(kept)}}) + "\n";
}

Result<std::vector<RecordedKeptSave>> parse_kept_save_record(std::string_view text) {
  const Error damaged = damaged_record();
  const std::optional<Json> value = parse_json(text);
  if (!value || !value->is_object()) return damaged;
  const Json& kept = member_or_null(*value, "kept");
  if (!kept.is_array()) return damaged;
  std::vector<RecordedKeptSave> entries;
  for (const Json& item : kept) {
    if (!item.is_object()) return damaged;
    const std::string* kept_as = record_text_member(item, "kept_as");
    const std::string* path = record_text_member(item, "path");
    const std::string* running = record_text_member(item, "running");
    const std::string* stage = record_text_member(item, "stage");
    if (!kept_as || !path || !running || !stage) return damaged;
    RecordedKeptSave entry{KeptSave{*path, *kept_as, *running}, *stage};
    if (!is_valid_spec_path(*path) || !is_command_word(*running) || !is_stage_name(*stage) ||
        !is_kept_name(entry.save) || *kept_as == *path) {
      return damaged;
    }
    if (!entries.empty() && entries.back().save.kept_as >= *kept_as) return damaged;
    entries.push_back(std::move(entry));
  }
  return entries;
}

Status record_kept_save(const std::filesystem::path& root, const KeptSave& kept, std::string_view stage, FileSystem& fs,
                        const FileSystemAbilities& can) {
  Status added = add_to_record(fs, can, root, kept, stage);
  if (added) return {};
  // The record comes before the move, so the save stays where the update
  // holds it and its journal stands: this error is the one place that names
  // the file it is to be kept as. Both names are spec paths, which hold no
  // control character: the error's line stays one line.
  return std::move(added).error().context("recording " + kept.kept_as + ", which is to keep what was saved to " +
                                          kept.path + " while the " + kept.running + " ran");
}

Status check_kept_save_record_place(const std::filesystem::path& root, FileSystem& fs) {
  // A link at `.glimmerwick` itself stops every command at its lock, which
  // says so.
  WICK_TRY(refuse_links_below(root, kMarkerDir, fs));
  Status file = refuse_unless_kind(root / kKeptSavesRelative, S_IFREG, fs);
  if (file) return file;
  return Error(std::move(file).error().to_string() +
               "\nOnly the record of the files kept beside their targets, a file, belongs there: an update that may "
               "keep one stops until it can write the record, and status and diff list none. Remove it once it "
               "holds nothing you need; the next kept save writes the record anew.");
}

std::vector<std::filesystem::path> unreadable_kept_save_records(const std::filesystem::path& root, FileSystem& fs) {
  std::vector<std::filesystem::path> found;
  for (int n = 1; n <= kMostUnreadableRecords; ++n) {
    if (exists_no_follow(unreadable_record_path(root, n), fs)) found.push_back(unreadable_record_path(root, n));
  }
  return found;
}

Result<std::vector<RecordedKeptSave>> recorded_kept_saves(const std::filesystem::path& root, FileSystem& fs) {
  WICK_ASSIGN(std::vector<RecordedKeptSave> entries, read_record(root, fs));
  return still_there(root, std::move(entries), fs);
}

KeptSaves kept_saves_of_update(const std::vector<RecordedKeptSave>& recorded, std::string_view stage) {
  KeptSaves kept;
  for (const RecordedKeptSave& entry : recorded) {
    if (entry.stage == stage) kept.push_back(entry.save);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const KeptSave& a, const KeptSave& b) { return a.path < b.path; });
  return kept;
}

}  // namespace wick
