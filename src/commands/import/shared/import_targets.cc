#include "commands/import/shared/import_targets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include "checks/spec_file.h"
#include "core/file_context.h"
#include "core/selector.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/unicode.h"
#include "output/terminal_text.h"
#include "workcopy/file_access.h"
#include "workcopy/replaced_file.h"

namespace wick {
namespace {

// How an entry of the record stands to the running import.
enum class Kinship {
  // Written by an earlier import of the same source.
  Own,
  // Made by the same importer for the same hosts from input files this
  // import reads and from others it does not: a file of a directory that
  // was imported whole, now imported alone.
  Larger,
  Other,
};

bool same_hosts(const ImportSource& a, const ImportSource& b) { return !a.hosts || !b.hosts || *a.hosts == *b.hosts; }

bool intersects(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end();) {
    if (*i == *j) return true;
    *i < *j ? ++i : ++j;
  }
  return false;
}

// The input files of the whole run, sorted, each once.
std::vector<std::string> origins_of(const ImportRun& run) {
  std::vector<std::string> origins;
  for (const ImportTarget& target : run.targets) {
    origins.insert(origins.end(), target.origins.begin(), target.origins.end());
  }
  std::sort(origins.begin(), origins.end());
  origins.erase(std::unique(origins.begin(), origins.end()), origins.end());
  return origins;
}

// No input file is at `path` any more: nothing is there, not even a link,
// or what is there is no regular file (a directory that took its name, a
// link to one). A link to nothing may come back, and a file that cannot be
// looked at for want of permission is still there: neither is gone. The
// inputs lie outside the working copy, whose FileSystem serves only its
// own files: they are looked at directly, as the importers read them.
bool is_gone(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return false;
  return !S_ISREG(st.st_mode);
}

// An input file the run reads, or would read were it there: one of the
// input directory's, gone since an earlier import read it.
bool reads_again(const ImportRun& run, const std::vector<std::string>& run_origins, const std::string& origin) {
  if (std::binary_search(run_origins.begin(), run_origins.end(), origin)) return true;
  if (run.directory_reads == nullptr) return false;
  const std::filesystem::path relative = std::filesystem::path(origin).lexically_relative(run.source.input);
  if (relative.empty() || *relative.begin() == "." || *relative.begin() == "..") return false;
  return run.directory_reads(run.source.input, relative) && is_gone(origin);
}

Kinship kinship_of(const ImportedFile& entry, const ImportRun& run, const std::vector<std::string>& run_origins) {
  const ImportSource& source = run.source;
  if (entry.source.importer != source.importer) return Kinship::Other;
  if (run.known_by_path) return Kinship::Own;
  if (!same_hosts(entry.source, source)) return Kinship::Other;
  if (entry.source.input == source.input) return Kinship::Own;
  if (std::all_of(entry.origins.begin(), entry.origins.end(),
                  [&](const std::string& origin) { return reads_again(run, run_origins, origin); })) {
    return Kinship::Own;
  }
  return intersects(entry.origins, run_origins) ? Kinship::Larger : Kinship::Other;
}

// Whether `holder` is the import of a directory, by the running file's
// importer for its hosts, that looks where the running file lies: that
// import names the file's layers among those of its other files.
bool holds_member(const ImportedFile& holder, const ImportRun& run) {
  const ImportSource& source = run.source;
  if (run.member_of == nullptr || holder.source.importer != source.importer || !same_hosts(holder.source, source)) {
    return false;
  }
  const std::filesystem::path relative = std::filesystem::path(source.input).lexically_relative(holder.source.input);
  if (relative.empty() || *relative.begin() == "." || *relative.begin() == "..") return false;
  return run.member_of(holder.source.input, relative);
}

// The directory whose import reads both the running file and the file
// `holder` imported alone, by the same importer for the same hosts: the
// nearest one that holds them both. That import names apart the layers
// the two, imported alone, name alike (a.conf and telegraf.d/x/a.conf).
std::optional<std::filesystem::path> shared_directory(const ImportedFile& holder, const ImportRun& run) {
  const ImportSource& source = run.source;
  if (run.member_of == nullptr || holder.source.importer != source.importer || !same_hosts(holder.source, source) ||
      holder.source.input == source.input) {
    return std::nullopt;
  }
  const std::filesystem::path mine(source.input);
  const std::filesystem::path theirs(holder.source.input);
  for (std::filesystem::path dir = mine.parent_path(); dir.has_relative_path(); dir = dir.parent_path()) {
    const std::filesystem::path relative = theirs.lexically_relative(dir);
    if (relative.empty() || *relative.begin() == "..") continue;
    if (run.member_of(dir, mine.lexically_relative(dir)) && run.member_of(dir, relative)) return dir;
    return std::nullopt;
  }
  return std::nullopt;
}

// A selector's object form as --selector takes it.
std::string selector_short_form(const Json& value) {
  auto selector = label_selector_from_table(value);
  return selector ? label_selector_short_form(*selector) : value.dump();
}

// " for every host (no --selector)", " with --owner web" ...: the options
// of `holder` that differ from the running import's, as the record of
// imports holds them: on the message's one line whatever they hold.
std::string hosts_difference(const ImportHosts& holder, const ImportHosts& running) {
  std::string text;
  if (holder.selector != running.selector) {
    const std::string selector = selector_short_form(holder.selector);
    text += selector.empty() ? " for every host (no --selector)" : " for --selector " + single_line(selector);
  }
  if (holder.owner != running.owner) {
    text += (text.empty() ? " with" : " and") + std::string(" --owner ") + single_line(holder.owner);
  }
  return text;
}

// An input as a message names it: relative to the starting directory, and
// on the message's one line whatever its name holds. The starting
// directory is resolved directly: it is no file of the working copy.
std::string shown_input(const std::string& input, const std::filesystem::path& cwd) {
  std::error_code ec;
  std::filesystem::path start = std::filesystem::weakly_canonical(cwd, ec);
  if (ec) start = cwd;
  std::filesystem::path shown = std::filesystem::path(input).lexically_relative(start);
  return single_line(shown.empty() ? input : shown.string());
}

// True when only the hosts tell `holder` from the running import: the same
// importer and the same input files, for other hosts (a corrected
// --selector or --owner, or each host's file fetched to one local path).
bool other_hosts_only(const ImportedFile& holder, const ImportRun& run, const std::vector<std::string>& run_origins) {
  const ImportSource& source = run.source;
  const bool same_files = holder.source.input == source.input || intersects(holder.origins, run_origins);
  return holder.source.importer == source.importer && same_files && !same_hosts(holder.source, source);
}

// How a refusal names another import: "the import of {input}", with the
// importer when it is not the running one, and the hosts it was for when
// only they tell it from the running import.
std::string holder_text(const ImportedFile& holder, const ImportRun& run, const std::vector<std::string>& run_origins,
                        const std::filesystem::path& cwd) {
  const ImportSource& source = run.source;
  const std::string importer = holder.source.importer == source.importer ? "" : holder.source.importer + " ";
  std::string text = "the " + importer + "import of " + shown_input(holder.source.input, cwd);
  if (!other_hosts_only(holder, run, run_origins)) return text;
  return text + hosts_difference(*holder.source.hosts, *source.hosts);
}

// "it"/"they" and their kin, for the one path or the several of a refusal.
struct Words {
  bool one;
  const char* it() const { return one ? "it" : "they"; }
  const char* it_object() const { return one ? "it" : "them"; }
  const char* is() const { return one ? "is" : "are"; }
  const char* was() const { return one ? "was" : "were"; }
  const char* holds() const { return one ? "holds" : "hold"; }
  const char* its() const { return one ? "its" : "their"; }
  const char* the_file() const { return one ? "the file" : "the files"; }
};

// How to keep the changes of a file the import would lose, or drop them.
std::string keep_or_discard(Words w, const std::string& changes) {
  return std::string("to keep ") + changes + ", submit them and import again once `rebase` has brought them in, or " +
         "copy " + w.the_file() + " out of the working copy and remove " + w.it_object() +
         "; to discard them, remove " + w.the_file() + " first";
}

enum class RefusalKind {
  // Another source's import, untouched.
  Other,
  // The same input's import for other hosts, untouched: the way on that
  // keeps it, or the way that replaces it.
  OtherHosts,
  // A file this import would replace or remove, edited since an earlier
  // import of the same source wrote it.
  EditedReplaced,
  EditedRemoved,
  // The import of a whole this input is part of.
  Larger,
  // The import of the directory this input file lies in, made from another
  // of its files: it names this file's layers otherwise.
  NamedApart,
  // Another file of the directory this input file lies in, imported alone,
  // whose layers take the same names: the directory's import names them
  // apart.
  NamedAlike,
  // Work found nowhere else.
  LocalWork,
};

// Refused files that share why and what to do, in the order met.
struct RefusedGroup {
  RefusalKind kind;
  std::string holder;  // the other import, in words
  std::string advice;
  std::vector<std::string> paths;
};

class Refusals {
 public:
  void add(RefusalKind kind, std::string holder, std::string advice, const std::string& path) {
    for (RefusedGroup& group : groups_) {
      if (group.kind == kind && group.holder == holder && group.advice == advice) {
        group.paths.push_back(path);
        return;
      }
    }
    groups_.push_back({kind, std::move(holder), std::move(advice), {path}});
  }
  bool empty() const { return groups_.empty(); }

  // One line per group.
  Error error(const std::string& running_input) const {
    std::string text;
    for (const RefusedGroup& group : groups_) {
      text += (text.empty() ? "" : "\n") + line(group, running_input);
    }
    return Error(text);
  }

 private:
  static std::string line(const RefusedGroup& group, const std::string& running_input) {
    const Words w{group.paths.size() == 1};
    const std::string listed = joined(group.paths, ", ");
    switch (group.kind) {
      case RefusalKind::Other:
        return "refusing to replace " + listed + ": " + w.it() + " " + w.holds() + " " + group.holder +
               (group.advice.empty() ? "" : "; " + group.advice);
      case RefusalKind::OtherHosts:
        return "refusing to replace " + listed + ": " + w.it() + " " + w.holds() + " " + group.holder + "; " +
               group.advice + " to keep both; to replace " + w.it_object() + ", remove " + w.the_file() + " first";
      case RefusalKind::EditedReplaced:
        return "refusing to replace " + listed + ": " + w.it() + " " + w.was() + " edited after " + group.holder +
               " wrote " + w.it_object() + ", and importing again would lose those edits; " +
               keep_or_discard(w, "them");
      case RefusalKind::EditedRemoved:
        // A kept copy with the import's metadata.name would be a second
        // object of that name once the import writes the file again.
        return "refusing to remove " + listed + ": " + group.holder + " wrote " + w.it_object() +
               " and this import writes " + w.it_object() + " no longer, but " + w.it() + " " + w.was() +
               " edited since; to keep " + w.it_object() + ", move " + w.it_object() +
               " to another name, which no import removes, and give " +
               (w.one ? "the kept copy a new metadata.name, since a later import may write the old one again"
                      : "each kept copy a new metadata.name, since a later import may write the old ones again") +
               "; to discard the edits, remove " + w.the_file() + " first";
      case RefusalKind::Larger:
        return "refusing to import " + running_input + " alone: " + listed + " " + w.holds() + " " + group.holder +
               ", made from it and other files; " + group.advice;
      case RefusalKind::NamedApart:
        return "refusing to import " + running_input + " alone: " + listed + " " + w.holds() + " " + group.holder +
               ", made from another of its files, which names this file's layers otherwise; " + group.advice;
      case RefusalKind::NamedAlike:
        return "refusing to import " + running_input + " alone: " + listed + " " + w.holds() + " " + group.holder +
               ", another file of its directory, whose layers take the same names; " + group.advice;
      case RefusalKind::LocalWork: {
        std::string text = "refusing to replace " + listed + ": " + w.it() + " " + w.is() +
                           " new or changed since the base revision, and " + w.its() +
                           " content is found nowhere else; ";
        // Removing is the user's choice over their own work; over another
        // source's import it would lose that import.
        if (group.advice.empty()) return text + keep_or_discard(w, "those changes");
        return text + group.advice + ", or remove " + w.the_file() + " first";
      }
    }
    return listed;
  }

  std::vector<RefusedGroup> groups_;
};

// True when the regular file at `path` below `root` holds what `digest`
// is the SHA-256 of, read now, byte for byte.
Result<bool> holds_digest(const std::filesystem::path& root, const std::string& path, const std::string& digest,
                          FileSystem& fs) {
  const std::filesystem::path file = root / path;
  WICK_ASSIGN(std::string now, with_reading_context(read_regular_file(file, fs), file));
  return sha256_hex(now) == digest;
}

// The record with the entries of files gone or removed dropped and the
// targets' set.
ImportRecord next_record(const std::filesystem::path& root, ImportRecord record, const ImportRun& run,
                         const std::set<std::string>& removed, FileSystem& fs) {
  for (auto it = record.begin(); it != record.end();) {
    const bool drop = removed.contains(it->first) || !is_regular_file_no_follow(root / it->first, fs);
    it = drop ? record.erase(it) : std::next(it);
  }
  for (const ImportTarget& target : run.targets) {
    record[target.path] = ImportedFile{run.source, sha256_hex(target.content), target.origins};
  }
  return record;
}

class Planner {
 public:
  Planner(const std::filesystem::path& root, const std::filesystem::path& base_dir, const ImportRecord& record,
          const ImportRun& run, const std::filesystem::path& cwd, FileSystem& fs)
      : root_(root),
        base_dir_(base_dir),
        record_(record),
        run_(run),
        cwd_(cwd),
        fs_(fs),
        run_origins_(origins_of(run)) {}

  Status target(const ImportTarget& target) {
    // The record holds spec paths only: one it could not read back would
    // refuse every later import.
    if (!is_valid_spec_path(target.path)) {
      return Error("refusing to write " + quoted(target.path) +
                   ": not a spec path (relative, ending in .toml, no empty part or part starting with a dot)");
    }
    WICK_ASSIGN(Replacement replacement, replacement_of(root_, base_dir_, target.path, target.content, fs_));
    if (replacement == Replacement::Unchanged) plan_.replaced.insert(target.path);
    if (replacement != Replacement::LocalWork) return {};
    const auto entry = record_.find(target.path);
    if (entry == record_.end()) {
      refusals_.add(RefusalKind::LocalWork, "", target.advice, target.path);
      return {};
    }
    WICK_ASSIGN(bool untouched, holds_digest(root_, target.path, entry->second.digest, fs_));
    const Kinship kinship = kinship_of(entry->second, run_, run_origins_);
    if (kinship == Kinship::Own) {
      if (untouched) {
        plan_.replaced.insert(target.path);
      } else {
        refusals_.add(RefusalKind::EditedReplaced, holder(entry->second), "", target.path);
      }
    } else if (!untouched) {
      refusals_.add(RefusalKind::LocalWork, "", target.advice, target.path);
    } else if (kinship == Kinship::Larger) {
      larger(entry->second, target.path);
    } else if (holds_member(entry->second, run_)) {
      refusals_.add(RefusalKind::NamedApart, holder(entry->second), import_instead(entry->second), target.path);
    } else if (const auto directory = shared_directory(entry->second, run_)) {
      refusals_.add(RefusalKind::NamedAlike, holder(entry->second), import_instead(directory->string()), target.path);
    } else {
      const bool hosts_only = other_hosts_only(entry->second, run_, run_origins_) && !target.advice.empty();
      refusals_.add(hosts_only ? RefusalKind::OtherHosts : RefusalKind::Other, holder(entry->second), target.advice,
                    target.path);
    }
    return {};
  }

  // A file of the record that no target names.
  Status untargeted(const std::string& path, const ImportedFile& entry) {
    const Kinship kinship = kinship_of(entry, run_, run_origins_);
    if (!is_regular_file_no_follow(root_ / path, fs_)) return {};
    if (kinship == Kinship::Other) {
      orphaned(path, entry);
      return {};
    }
    if (kinship == Kinship::Larger) {
      // Left as it is, it would hold what this import writes again.
      larger(entry, path);
      return {};
    }
    WICK_ASSIGN(bool untouched, holds_digest(root_, path, entry.digest, fs_));
    if (!untouched) {
      // Its content is kept in the base revision, if not here.
      WICK_ASSIGN(untouched, unchanged_since_base(root_, base_dir_, path, fs_));
    }
    if (untouched) {
      plan_.removed.insert(path);
    } else {
      refusals_.add(RefusalKind::EditedRemoved, holder(entry), "", path);
    }
    return {};
  }

  Result<ImportPlan> finish() && {
    if (!refusals_.empty()) return refusals_.error(shown_input(run_.source.input, cwd_));
    plan_.record = next_record(root_, record_, run_, plan_.removed, fs_);
    return std::move(plan_);
  }

 private:
  std::string holder(const ImportedFile& entry) const { return holder_text(entry, run_, run_origins_, cwd_); }

  // Kept as another source's, told of when it stands among what the
  // import writes and nothing it was made from is left.
  void orphaned(const std::string& path, const ImportedFile& entry) {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    const bool among = std::any_of(run_.targets.begin(), run_.targets.end(), [&](const ImportTarget& target) {
      return std::filesystem::path(target.path).parent_path() == dir;
    });
    const std::vector<std::string> inputs =
        entry.origins.empty() ? std::vector<std::string>{entry.source.input} : entry.origins;
    // A record written before a directory's layers named their files names
    // the directory instead: it is gone only when it is no longer there.
    const auto input_gone = [&](const std::string& input) {
      // An input, outside the working copy: looked at directly.
      std::error_code ec;
      return !(input == entry.source.input && std::filesystem::is_directory(input, ec)) && is_gone(input);
    };
    if (!among || !std::all_of(inputs.begin(), inputs.end(), input_gone)) return;
    OrphanedFile file{path, {}};
    for (const std::string& input : inputs) file.inputs.push_back(shown_input(input, cwd_));
    plan_.orphaned.push_back(std::move(file));
  }

  void larger(const ImportedFile& entry, const std::string& path) {
    refusals_.add(RefusalKind::Larger, holder(entry), import_instead(entry), path);
  }

  std::string import_instead(const ImportedFile& entry) const { return import_instead(entry.source.input); }

  std::string import_instead(const std::string& input) const {
    return "import " + shown_input(input, cwd_) + " instead";
  }

  const std::filesystem::path& root_;
  const std::filesystem::path& base_dir_;
  const ImportRecord& record_;
  const ImportRun& run_;
  const std::filesystem::path& cwd_;
  FileSystem& fs_;
  const std::vector<std::string> run_origins_;
  ImportPlan plan_;
  Refusals refusals_;
};

}  // namespace

Result<ImportPlan> plan_import(const std::filesystem::path& root, const std::filesystem::path& base_dir,
                               const ImportRecord& record, const ImportRun& run, const std::filesystem::path& cwd,
                               FileSystem& fs) {
  Planner planner(root, base_dir, record, run, cwd, fs);
  std::set<std::string> targeted;
  for (const ImportTarget& target : run.targets) {
    WICK_TRY(planner.target(target));
    targeted.insert(target.path);
  }
  // An import known by its path has written no other file.
  if (!run.known_by_path) {
    for (const auto& [path, entry] : record) {
      if (!targeted.contains(path)) WICK_TRY(planner.untargeted(path, entry));
    }
  }
  return std::move(planner).finish();
}

std::string canonical_input_path(const std::filesystem::path& path) {
  // An input lies outside the working copy: resolved directly.
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  if (ec) canonical = std::filesystem::absolute(path, ec).lexically_normal();
  // The record holds text; a name that is not UTF-8 is compared in the
  // same lossy form each time.
  return lossy_utf8(canonical.string());
}

ImportSource import_source_of(std::string importer, const std::filesystem::path& input,
                              std::optional<ImportHosts> hosts) {
  return ImportSource{std::move(importer), canonical_input_path(input), std::move(hosts)};
}

}  // namespace wick
