#include "workcopy/diff_overlay.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "checks/spec_file.h"
#include "core/file_context.h"
#include "workcopy/clean_files.h"
#include "workcopy/file_access.h"
#include "workcopy/file_stamp.h"
#include "workcopy/helper_threads.h"
#include "workcopy/ordered_work.h"
#include "workcopy/spec_file_list.h"
#include "workcopy/working_copy.h"

namespace wick {

namespace {

// Enough to keep the readers busy while the calling thread visits, few
// enough that the texts held at once stay small.
constexpr std::size_t kPairsReadAhead = 16;
// A pair with a file larger than a spec text may be (as listed) is read only
// when its turn comes: a few such files read ahead would hold hundreds of
// MiB at once.
constexpr std::int64_t kReadAheadFileBytes = std::int64_t{1} << 20;

// The files of one spec path that the walk reads: the base copy, the
// working file or both.
struct FilePair {
  const SpecFileEntry* base = nullptr;
  const SpecFileEntry* working = nullptr;

  const std::string& path() const { return (base ? base : working)->spec_path; }
};

// What the reads and the check of a pair gave.
struct ReadPair {
  Status read;
  std::string base_bytes;
  std::string working_bytes;
  // The canonical text decides whether a differing file counts as changed
  // (same_spec_content) and is then what the diff shows.
  Checked<std::string> canonical;
  bool checked = false;
};

// Opens each file of the pairs as reading it will, each failure in the
// words of that read.
Status check_pairs_readable(const std::vector<FilePair>& pairs, const std::filesystem::path& base_dir,
                            const std::filesystem::path& root, FileSystem& fs) {
  for (const FilePair& pair : pairs) {
    for (const auto& [entry, dir] : {std::pair{pair.base, &base_dir}, std::pair{pair.working, &root}}) {
      if (!entry) continue;
      const std::filesystem::path file = entry->file(*dir);
      WICK_TRY(with_reading_context(check_regular_file(file, fs), file));
    }
  }
  return {};
}

bool worth_reading_ahead(const FilePair& pair) {
  return (!pair.base || pair.base->stamp.size <= kReadAheadFileBytes) &&
         (!pair.working || pair.working->stamp.size <= kReadAheadFileBytes);
}

// Reads the pair into `out` and checks a working file that differs from its
// base file. Pairs are independent, so this may run on any thread.
void read_pair(const FilePair& pair, const std::filesystem::path& base_dir, const std::filesystem::path& root,
               ReadPair& out, FileSystem& fs) {
  out.base_bytes.clear();
  out.working_bytes.clear();
  out.checked = false;
  out.read = {};
  if (pair.base) {
    const std::filesystem::path file = pair.base->file(base_dir);
    out.read = with_reading_context(read_regular_file_into(file, out.base_bytes, fs), file);
    if (!out.read) return;
  }
  if (pair.working) {
    const std::filesystem::path file = pair.working->file(root);
    out.read = with_reading_context(read_regular_file_into(file, out.working_bytes, fs), file);
    if (!out.read) return;
  }
  if (pair.working && !(pair.base && out.base_bytes == out.working_bytes)) {
    out.canonical = canonical_spec_text(pair.path(), out.working_bytes);
    out.checked = true;
  }
}

// Hands the read pair to `visit` when it counts as changed; `changed` says
// which.
Status visit_pair(const FilePair& pair, const ReadPair& read, const DiffEntryVisitor& visit, bool& changed) {
  if (!read.read) return read.read.error();
  DiffEntry entry{pair.path(), pair.base != nullptr, read.base_bytes, std::nullopt, read.working_bytes};
  if (read.checked) {
    const std::string* text = std::get_if<std::string>(&read.canonical);
    if (!(pair.base && text && *text == read.base_bytes)) {
      entry.new_text = text ? std::string_view(*text) : std::string_view(read.working_bytes);
    }
    if (const auto* findings = std::get_if<std::vector<Diagnostic>>(&read.canonical)) entry.findings = findings->size();
  }
  changed = !pair.working || entry.new_text.has_value();
  if (changed) WICK_TRY(visit(entry));
  return {};
}

// The pairs of the two listings in path order, but those the record of
// unchanged files holds. The listings took the stamps before any file was
// read, so that a file written meanwhile no longer matches what is kept of
// it.
std::vector<FilePair> pairs_to_read(const SpecFileList& base, const SpecFileList& working, CleanFiles& clean) {
  std::vector<FilePair> pairs;
  auto b = base.begin();
  auto w = working.begin();
  while (b != base.end() || w != working.end()) {
    const bool in_base = b != base.end() && (w == working.end() || b->spec_path <= w->spec_path);
    const bool in_working = w != working.end() && (b == base.end() || w->spec_path <= b->spec_path);
    const FilePair pair{in_base ? &*b : nullptr, in_working ? &*w : nullptr};
    if (!(in_base && in_working && clean.known_clean(pair.path(), w->stamp, b->stamp))) pairs.push_back(pair);
    if (in_base) ++b;
    if (in_working) ++w;
  }
  return pairs;
}

struct SpecFileLists {
  SpecFileList base;
  SpecFileList working;
};

// The listings of the two trees. They mostly wait on the kernel's stat and
// are independent, so each is taken on a thread of its own while this one
// does `meanwhile`.
Result<SpecFileLists> list_both_trees(const std::filesystem::path& base_dir, const std::filesystem::path& root,
                                      const std::set<std::string>& filters, const std::function<void()>& meanwhile,
                                      FileSystem& fs) {
  Result<SpecFileList> base = SpecFileList{};
  Result<SpecFileList> working = SpecFileList{};
  std::thread base_thread = start_thread_or_run([&] { base = list_spec_files(base_dir, filters, fs); });
  std::thread working_thread = start_thread_or_run([&] { working = list_spec_files(root, filters, fs); });
  meanwhile();
  if (base_thread.joinable()) base_thread.join();
  if (working_thread.joinable()) working_thread.join();
  if (!base) return std::move(base).error();
  if (!working) return std::move(working).error();
  return SpecFileLists{std::move(base).value(), std::move(working).value()};
}

}  // namespace

Status for_each_diff_entry(const WorkingCopy& wc, const std::set<std::string>& filters, const DiffEntryVisitor& visit,
                           FileSystem& fs, WorkingCopyLock* lock, RecordUse record, ReadCheck check) {
  const std::int64_t walk_time = file_clock_now_ns();
  const std::filesystem::path base_dir = base_tree_dir(wc.root);
  // The record is read while the trees are listed.
  CleanFiles clean;
  WICK_ASSIGN(const SpecFileLists lists, list_both_trees(
                                             base_dir, wc.root, filters,
                                             [&] {
                                               if (record == RecordUse::SkipRecordedPairs) {
                                                 clean = CleanFiles::load(wc.root, fs, walk_time);
                                               }
                                             },
                                             fs));
  const std::vector<FilePair> pairs = pairs_to_read(lists.base, lists.working, clean);
  if (check == ReadCheck::BeforeFirstVisit) WICK_TRY(check_pairs_readable(pairs, base_dir, wc.root, fs));
  // The pairs are read and checked a few ahead, on a few threads; their
  // slots' buffers grow to the largest file read ahead and are then reused.
  // A larger pair has buffers of its own, let go after its visit: kept in a
  // slot, each such pair would stay held to the walk's end.
  std::vector<ReadPair> slots(kPairsReadAhead);
  WICK_TRY(prepare_and_consume_in_order(
      pairs.size(), slots.size(),
      [&](std::size_t i) {
        if (worth_reading_ahead(pairs[i])) read_pair(pairs[i], base_dir, wc.root, slots[i % slots.size()], fs);
      },
      [&](std::size_t i) -> Status {
        const FilePair& pair = pairs[i];
        ReadPair large;
        const bool read_ahead = worth_reading_ahead(pair);
        if (!read_ahead) read_pair(pair, base_dir, wc.root, large, fs);
        const ReadPair& read = read_ahead ? slots[i % slots.size()] : large;
        bool changed = true;
        WICK_TRY(visit_pair(pair, read, visit, changed));
        if (pair.base && pair.working) clean.found(pair.path(), pair.working->stamp, pair.base->stamp, !changed);
        return {};
      }));
  if (lock && record == RecordUse::SkipRecordedPairs) refresh_clean_files(wc.root, *lock, clean, fs);
  return {};
}

}  // namespace wick
