// What `diff` prints: the unified diff of one file, the summary of the
// overlay for `diff --stat`, and the JSON text, each made as the files are
// compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_text.h"
#include "output/output_batches.h"
#include "workcopy/spec_tree.h"

namespace wick {

// `diff`, one spec file: "--- a/{path}", "+++ b/{path}", then hunks with
// three lines of context; hunks whose changes are at most six unchanged lines
// apart are joined. A line without a line end is followed by "\ No newline at
// end of file". Two texts without a differing line give the empty text (no
// header either).
std::string format_file_diff(std::string_view path, std::string_view old_text, std::string_view new_text);

// `diff --stat`, built one entry at a time, so that no entry's texts need
// to outlive its turn: one line " {path} | +{added} -{removed}{note}" per
// entry (note " (deleted)" or " (added)"), then " {n} file(s) changed".
// Then, when two or more files made the very same edit (the same removed and
// added lines, trailing white space ignored), "repeated replacements:" with
// one group per such edit.
class OverlayDiffSummary {
 public:
  OverlayDiffSummary();
  OverlayDiffSummary(const OverlayDiffSummary&) = delete;
  OverlayDiffSummary& operator=(const OverlayDiffSummary&) = delete;
  ~OverlayDiffSummary();

  // The texts compared for the entry (empty for a missing side); `deleted`
  // for an entry without content, `in_base` when the base has the path.
  void add(std::string_view path, std::string_view old_text, std::string_view new_text, bool deleted, bool in_base);
  // The whole summary of the entries added so far.
  std::string text() const;

 private:
  struct Edits;
  std::string lines_;
  std::size_t files_ = 0;
  std::unique_ptr<Edits> edits_;
};

// The text print_json gives for `diff` in JSON mode, {"files": rows, "from":
// revision}, written as the rows come, without the value of the whole
// document and without a copy of any row's whole text.
class DiffJsonText {
 public:
  explicit DiffJsonText(OutputBatches& out);

  // The next row, {change, path, unified}, with what comes before it.
  Status row(std::string_view change, std::string_view path, std::string_view unified);
  // What follows the last row, to the final line end; then everything is
  // written.
  Status end(std::int64_t from);

 private:
  // Opens the document and its "files" the first time.
  void begin(std::string& out);

  OutputBatches& out_;
  PrettyJsonWriter json_;
  bool begun_ = false;
};

}  // namespace wick
