#include "workcopy/diff_overlay.h"

#include <cstdint>
#include <functional>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "checks/spec_file.h"
#include "workcopy/clean_files.h"
#include "workcopy/file_access.h"
#include "workcopy/file_context.h"
#include "workcopy/file_stamp.h"
#include "workcopy/spec_file_list.h"
#include "workcopy/working_copy.h"

namespace wick {

namespace {

// Reads the pair at `path` and hands it to `visit` when it counts as
// changed; `changed` says which.
Status compare_pair(const std::string& path, const std::filesystem::path* base_file,
                    const std::filesystem::path* working_file, std::string& base_bytes, std::string& working_bytes,
                    const DiffEntryVisitor& visit, bool& changed) {
  base_bytes.clear();
  working_bytes.clear();
  if (base_file) WICK_TRY(with_reading_context(read_regular_file_into(*base_file, base_bytes), *base_file));
  if (working_file) WICK_TRY(with_reading_context(read_regular_file_into(*working_file, working_bytes), *working_file));

  DiffEntry entry{path, base_file != nullptr, base_bytes, std::nullopt, working_bytes};
  // The canonical text decides whether a differing file counts as changed
  // (same_spec_content) and is then what the diff shows.
  Checked<std::string> canonical;
  if (working_file && !(base_file && base_bytes == working_bytes)) {
    canonical = canonical_spec_text(path, working_bytes);
    const std::string* text = std::get_if<std::string>(&canonical);
    if (!(base_file && text && *text == base_bytes)) entry.new_text = text ? std::string_view(*text) : working_bytes;
    if (const auto* findings = std::get_if<std::vector<Diagnostic>>(&canonical)) entry.findings = findings->size();
  }
  changed = !working_file || entry.new_text.has_value();
  if (changed) WICK_TRY(visit(entry));
  return {};
}

struct SpecFileLists {
  SpecFileList base;
  SpecFileList working;
};

// Runs `job` on a thread of its own, or on this one when none can start.
std::thread start_thread(const std::function<void()>& job) {
  try {
    return std::thread(job);
  } catch (const std::system_error&) {
    job();
    return std::thread();
  }
}

// The listings of the two trees. They mostly wait on the kernel's stat and
// are independent, so each is taken on a thread of its own while this one
// does `meanwhile`.
Result<SpecFileLists> list_both_trees(const std::filesystem::path& base_dir, const std::filesystem::path& root,
                                      const std::set<std::string>& filters, const std::function<void()>& meanwhile) {
  Result<SpecFileList> base = SpecFileList{};
  Result<SpecFileList> working = SpecFileList{};
  std::thread base_thread = start_thread([&] { base = list_spec_files(base_dir, filters); });
  std::thread working_thread = start_thread([&] { working = list_spec_files(root, filters); });
  meanwhile();
  if (base_thread.joinable()) base_thread.join();
  if (working_thread.joinable()) working_thread.join();
  if (!base) return std::move(base).error();
  if (!working) return std::move(working).error();
  return SpecFileLists{std::move(base).value(), std::move(working).value()};
}

}  // namespace

Status for_each_diff_entry(const WorkingCopy& wc, const std::set<std::string>& filters, const DiffEntryVisitor& visit,
                           FileLock* lock) {
  const std::int64_t walk_time = file_clock_now_ns();
  const std::filesystem::path base_dir = base_tree_dir(wc.root);
  // The record is read while the trees are listed.
  CleanFiles clean;
  WICK_ASSIGN(const SpecFileLists lists,
              list_both_trees(base_dir, wc.root, filters, [&] { clean = CleanFiles::load(wc.root, walk_time); }));
  const SpecFileList& base = lists.base;
  const SpecFileList& working = lists.working;
  // Two buffers serve every pair: their storage grows to the largest file
  // and is then reused.
  std::string base_bytes, working_bytes;
  auto b = base.begin();
  auto w = working.begin();
  while (b != base.end() || w != working.end()) {
    const bool in_base = b != base.end() && (w == working.end() || b->spec_path <= w->spec_path);
    const bool in_working = w != working.end() && (b == base.end() || w->spec_path <= b->spec_path);
    const std::string& path = in_base ? b->spec_path : w->spec_path;
    // The listings took the stamps before any file was read, so that a file
    // written meanwhile no longer matches what is kept of it.
    const bool paired = in_base && in_working;
    if (!(paired && clean.known_clean(path, w->stamp, b->stamp))) {
      const std::filesystem::path base_file = in_base ? b->file(base_dir) : std::filesystem::path();
      const std::filesystem::path working_file = in_working ? w->file(wc.root) : std::filesystem::path();
      bool changed = true;
      WICK_TRY(compare_pair(path, in_base ? &base_file : nullptr, in_working ? &working_file : nullptr, base_bytes,
                            working_bytes, visit, changed));
      if (paired) clean.found(path, w->stamp, b->stamp, !changed);
    }
    if (in_base) ++b;
    if (in_working) ++w;
  }
  if (lock) refresh_clean_files(wc.root, *lock, clean);
  return {};
}

}  // namespace wick
