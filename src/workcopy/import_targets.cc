#include "workcopy/import_targets.h"

#include <sys/stat.h>

#include <optional>
#include <system_error>

#include "checks/spec_file.h"
#include "core/sha256.h"
#include "core/unicode.h"
#include "workcopy/file_access.h"
#include "workcopy/file_context.h"
#include "workcopy/replaced_file.h"

namespace wick {
namespace {

// Refused targets that share why and what to do, in the order met.
struct RefusedGroup {
  // The other import they hold, or nullopt for work found nowhere else.
  std::optional<std::string> holder;
  std::string advice;
  std::vector<std::string> paths;
};

class Refusals {
 public:
  void add(std::optional<std::string> holder, const ImportTarget& target) {
    for (RefusedGroup& group : groups_) {
      if (group.holder == holder && group.advice == target.advice) {
        group.paths.push_back(target.path);
        return;
      }
    }
    groups_.push_back({std::move(holder), target.advice, {target.path}});
  }
  bool empty() const { return groups_.empty(); }

  // One line per group: "refusing to replace {paths}: {why}; {advice}".
  Error error() const {
    std::string text;
    for (const RefusedGroup& group : groups_) {
      const bool one = group.paths.size() == 1;
      std::string listed;
      for (const std::string& path : group.paths) listed += (listed.empty() ? "" : ", ") + path;
      text += (text.empty() ? "" : "\n") + std::string("refusing to replace ") + listed + ": ";
      if (group.holder) {
        text += (one ? "it holds " : "they hold ") + *group.holder + "; " + group.advice;
      } else {
        text += one ? "it is new or changed since the base revision, and its content is found nowhere else; "
                    : "they are new or changed since the base revision, and their content is found nowhere else; ";
        // Removing is the user's choice over their own work; over another
        // source's import it would lose that import.
        text += group.advice + (one ? ", or remove the file first" : ", or remove the files first");
      }
    }
    return Error(text);
  }

 private:
  std::vector<RefusedGroup> groups_;
};

// How a refusal names another source's import: "the import of {input}",
// the input relative to the starting directory, with the importer when it
// is not the running one.
std::string holder_text(const ImportSource& holder, const ImportSource& running, const std::filesystem::path& cwd) {
  std::error_code ec;
  std::filesystem::path start = std::filesystem::weakly_canonical(cwd, ec);
  if (ec) start = cwd;
  std::filesystem::path shown = std::filesystem::path(holder.input).lexically_relative(start);
  if (shown.empty()) shown = holder.input;
  const std::string importer = holder.importer == running.importer ? "" : holder.importer + " ";
  return "the " + importer + "import of " + shown.string();
}

// The import named in the record that the target still holds exactly.
Result<std::optional<ImportSource>> recorded_holder(const std::filesystem::path& root, const ImportRecord& record,
                                                    const std::string& path) {
  const auto entry = record.find(path);
  if (entry == record.end()) return std::optional<ImportSource>();
  const std::filesystem::path file = root / path;
  WICK_ASSIGN(std::string now, with_reading_context(read_regular_file(file), file));
  if (sha256_hex(now) != entry->second.digest) return std::optional<ImportSource>();
  return std::optional<ImportSource>(entry->second.source);
}

bool is_regular_no_follow(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The record with the targets' entries set and those of files gone or as
// the base has them dropped.
Result<ImportRecord> next_record(const std::filesystem::path& root, const std::filesystem::path& base_dir,
                                 ImportRecord record, const ImportSource& source,
                                 const std::vector<ImportTarget>& targets) {
  for (auto it = record.begin(); it != record.end();) {
    bool drop = !is_regular_no_follow(root / it->first);
    if (!drop) {
      WICK_ASSIGN(drop, unchanged_since_base(root, base_dir, it->first));
    }
    it = drop ? record.erase(it) : std::next(it);
  }
  for (const ImportTarget& target : targets) {
    // Writing the content into the base copy would replace the same: the
    // target will be as the base has it.
    Replacement in_base = Replacement::Nothing;
    if (!base_dir.empty()) {
      WICK_ASSIGN(in_base, replacement_of(base_dir, {}, target.path, target.content));
    }
    if (in_base == Replacement::Same) {
      record.erase(target.path);
    } else {
      record[target.path] = ImportedFile{source, sha256_hex(target.content)};
    }
  }
  return record;
}

}  // namespace

Result<ImportPlan> plan_import(const std::filesystem::path& root, const std::filesystem::path& base_dir,
                               const ImportRecord& record, const ImportSource& source,
                               const std::vector<ImportTarget>& targets, const std::filesystem::path& cwd) {
  ImportPlan plan;
  Refusals refusals;
  for (const ImportTarget& target : targets) {
    // The record holds spec paths only: one it could not read back would
    // refuse every later import.
    if (!is_valid_spec_path(target.path)) {
      return Error("refusing to write " + quoted(target.path) +
                   ": not a spec path (relative, ending in .toml, no empty part or part starting with a dot)");
    }
    WICK_ASSIGN(Replacement replacement, replacement_of(root, base_dir, target.path, target.content));
    if (replacement == Replacement::Unchanged) plan.replaced.insert(target.path);
    if (replacement != Replacement::LocalWork) continue;
    WICK_ASSIGN(std::optional<ImportSource> holder, recorded_holder(root, record, target.path));
    if (holder && *holder == source) {
      plan.replaced.insert(target.path);
    } else if (holder) {
      refusals.add(holder_text(*holder, source, cwd), target);
    } else {
      refusals.add(std::nullopt, target);
    }
  }
  if (!refusals.empty()) return refusals.error();
  WICK_ASSIGN(plan.record, next_record(root, base_dir, record, source, targets));
  return plan;
}

ImportSource import_source_of(std::string importer, const std::filesystem::path& input) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(input, ec);
  if (ec) canonical = std::filesystem::absolute(input, ec).lexically_normal();
  // The record holds text; a name that is not UTF-8 is compared in the
  // same lossy form each time.
  return ImportSource{std::move(importer), lossy_utf8(canonical.string())};
}

}  // namespace wick
