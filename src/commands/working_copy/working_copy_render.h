// What the working-copy commands print: for `status`, `diff` and
// `diff --stat` the unified diff of one file, the summary of the whole
// overlay and the JSON rows; for `log` the revisions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "workcopy/spec_tree.h"

namespace wick {

struct CommandContext;

// `diff`, one spec file: "--- a/{path}", "+++ b/{path}", then hunks with
// three lines of context; hunks whose changes are at most six unchanged lines
// apart are joined. A line without a line end is followed by "\ No newline at
// end of file". Two texts without a differing line give the empty text (no
// header either).
std::string format_file_diff(std::string_view path, std::string_view old_text,
                             std::string_view new_text);

// `spec pull` and `rebase`: one line on standard error per sparse member
// the revision's archive held and the working copy does not get,
// "warning: r{revision}: skipped the sparse archive member {name}".
void warn_sparse_skipped(const CommandContext& ctx, std::int64_t revision, const std::vector<std::string>& names);

// `diff --stat`: one line " {path} | +{added} -{removed}{note}" per entry
// (note " (deleted)" or " (added)"), then " {n} file(s) changed". Then, when
// two or more files made the very same edit (the same removed and added
// lines, trailing white space ignored), "repeated replacements:" with one
// group per such edit.
std::string format_overlay_diff(const SpecTree& base, const Overlay& overlay);

// format_overlay_diff built one entry at a time, so that no entry's texts
// need to outlive its turn.
class OverlayDiffSummary {
 public:
  OverlayDiffSummary();
  OverlayDiffSummary(const OverlayDiffSummary&) = delete;
  OverlayDiffSummary& operator=(const OverlayDiffSummary&) = delete;
  ~OverlayDiffSummary();

  // The texts compared for the entry (empty for a missing side); `deleted`
  // for an entry without content, `in_base` when the base has the path.
  void add(std::string_view path, std::string_view old_text, std::string_view new_text, bool deleted,
           bool in_base);
  // The whole summary of the entries added so far.
  std::string text() const;

 private:
  struct Edits;
  std::string lines_;
  std::size_t files_ = 0;
  std::unique_ptr<Edits> edits_;
};

// `status` as JSON: one object per overlay entry, in path order:
// {change, path}.
Json status_rows(const Overlay& overlay, const SpecTree& base);

// `diff` as JSON: one object per overlay entry, in path order:
// {change, path, unified}, where unified is the entry's `format_file_diff`
// with each invalid UTF-8 sequence replaced by U+FFFD.
Json diff_file_rows(const Overlay& overlay, const SpecTree& base);

// The text print_json gives for `diff` in JSON mode, {"files": rows, "from":
// revision}, made as the rows come, without the value of the whole document.
class DiffJsonText {
 public:
  // The text of the next row, {change, path, unified}, with what comes
  // before it.
  std::string row(std::string_view change, std::string_view path, std::string_view unified);
  // What follows the last row, to the final line end.
  std::string end(std::int64_t from) const;

 private:
  bool any_rows_ = false;
};

// `log`: REVISION CREATED AUTHOR CHANGE SET [CHANGE] MESSAGE; the CHANGE
// column only for the history of one `path`. The reply as received in JSON
// mode.
Status render_spec_log(const CommandContext& ctx, const Json& reply, const std::optional<std::string>& path);

}  // namespace wick
