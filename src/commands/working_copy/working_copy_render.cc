/*
 * Turns pairs of old and new texts, overlays and server replies into the text or JSON rows that
 * get printed. Diffs start at diff_lines: its per-line marks are grouped into runs, nearby runs
 * into hunks, and hunks are written as unified diff text. The stat summary uses the same marks but
 * only counts and collects the marked lines, keeping its totals between calls. The overlay-wide
 * functions get both texts of an entry from overlay_entry_texts and add their output in the
 * overlay's own order. DiffJsonText remembers whether a row was made, so rows must be printed in
 * the order requested and end must come last.
 */
#include "commands/working_copy/working_copy_render.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/json_text.h"
#include "core/unicode.h"
#include "output/cell_text.h"
#include "output/member_text.h"
#include "output/print.h"
#include "output/render_frame.h"
#include "output/table.h"
#include "output/terminal_text.h"
#include "workcopy/line_diff.h"
#include "workcopy/overlay_entry.h"

namespace wick {
namespace {

constexpr std::size_t kContextLines = 3;

// "{start},{count}", the count left out when it is 1; an empty range names
// the line before it.
std::string hunk_range(std::size_t first_index, std::size_t count) {
  // Indexes count from 0 and the output from 1. Two lines from index 4 give "5,2", one line at
  // index 0 gives "1", and the missing side of an added file gives "0,0".
  const std::size_t start = count == 0 ? first_index : first_index + 1;
  std::string text = std::to_string(start);
  if (count != 1) text += "," + std::to_string(count);
  return text;
}

// One changed run of a line diff: removed old lines followed by added new
// lines, between unchanged ones.
struct ChangeRun {
  std::size_t old_start, old_count, new_start, new_count;
};

// The runs in reading order, each as long as it goes.
std::vector<ChangeRun> change_runs(const LineDiff& diff) {
  std::vector<ChangeRun> runs;
  const std::size_t n = diff.old_lines.size(), m = diff.new_lines.size();
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    // Two unmarked lines are the same line on both sides, so both indexes move together and stay
    // paired.
    if (i < n && j < m && !diff.removed[i] && !diff.added[j]) {
      ++i, ++j;
      continue;
    }
    // One of the inner loops must advance, or the outer loop would not end. This relies on the
    // diff leaving as many unmarked old lines as new ones. Old a, b, c against new a, x, c gives
    // the single run {1, 1, 1, 1}.
    ChangeRun run{i, 0, j, 0};
    while (i < n && diff.removed[i]) ++i, ++run.old_count;
    while (j < m && diff.added[j]) ++j, ++run.new_count;
    runs.push_back(run);
  }
  return runs;
}

void append_line(char mark, std::string_view text, std::string& out) {
  // The lines carry their own line end. Where it is missing one is supplied before the marker, so
  // that the marker and what follows start on their own lines.
  out += mark;
  out += text;
  if (text.empty() || text.back() != '\n') out += "\n\\ No newline at end of file\n";
}

void append_context(const LineDiff& diff, std::size_t old_start, std::size_t count, std::string& out) {
  for (std::size_t k = 0; k < count; ++k) append_line(' ', diff.old_lines[old_start + k], out);
}

// One hunk over runs [first, last]: up to three unchanged lines before and
// after, and the unchanged lines between its runs.
void append_hunk(const LineDiff& diff, const std::vector<ChangeRun>& runs, std::size_t first, std::size_t last,
                 std::string& out) {
  const ChangeRun& head = runs[first];
  const ChangeRun& tail = runs[last];
  // The caps keep the unsigned subtractions below from wrapping when a change lies near the start
  // or end of the text.
  const std::size_t before = std::min(kContextLines, head.old_start);
  const std::size_t old_end = tail.old_start + tail.old_count;
  const std::size_t after = std::min(kContextLines, diff.old_lines.size() - old_end);
  // Taking the same amount off both sides is sound: before the first run both indexes are equal,
  // and a later hunk starts after more than six unchanged lines.
  const std::size_t old_start = head.old_start - before, new_start = head.new_start - before;
  const std::size_t old_count = old_end + after - old_start;
  const std::size_t new_count = tail.new_start + tail.new_count + after - new_start;
  out += "@@ -" + hunk_range(old_start, old_count) + " +" + hunk_range(new_start, new_count) + " @@\n";
  append_context(diff, old_start, before, out);
  for (std::size_t r = first; r <= last; ++r) {
    const ChangeRun& run = runs[r];
    if (r > first) {
      const std::size_t gap_start = runs[r - 1].old_start + runs[r - 1].old_count;
      append_context(diff, gap_start, run.old_start - gap_start, out);
    }
    for (std::size_t k = 0; k < run.old_count; ++k) append_line('-', diff.old_lines[run.old_start + k], out);
    for (std::size_t k = 0; k < run.new_count; ++k) append_line('+', diff.new_lines[run.new_start + k], out);
  }
  append_context(diff, old_end, after, out);
}

}  // namespace

std::string format_file_diff(std::string_view path, std::string_view old_text,
                             std::string_view new_text) {
  const LineDiff diff = diff_lines(old_text, new_text);
  const std::vector<ChangeRun> runs = change_runs(diff);
  // Leaving before the header is written is what gives identical texts an empty result.
  if (runs.empty()) return "";

  std::string out = "--- a/" + std::string(path) + "\n+++ b/" + std::string(path) + "\n";
  std::size_t first = 0;
  while (first < runs.size()) {
    // Runs at most twice the context apart share a hunk.
    std::size_t last = first;
    // A gap of six lines would be filled by the two contexts anyway. With seven, one line stays
    // unprinted and a new hunk begins.
    while (last + 1 < runs.size() &&
           runs[last + 1].old_start - (runs[last].old_start + runs[last].old_count) <= 2 * kContextLines) {
      ++last;
    }
    append_hunk(diff, runs, first, last, out);
    first = last + 1;
  }
  return out;
}

namespace {

// What one file's edit removed and added, each line without its trailing
// white space and line end. Ordered as whole lists, byte by byte.
using EditKey = std::pair<std::vector<std::string>, std::vector<std::string>>;

// The marks must cover the lines index for index. The kept lines are copied, since they become map
// keys that outlive the compared texts.
std::vector<std::string> marked_lines(const std::vector<std::string_view>& lines,
                                      const std::vector<bool>& marks) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (marks[i]) kept.emplace_back(trim_end(lines[i]));
  }
  return kept;
}

}  // namespace

// The ordered map makes the groups come out in the same order whatever order the entries were
// added in.
struct OverlayDiffSummary::Edits {
  std::map<EditKey, std::size_t> files_per_edit;
};

OverlayDiffSummary::OverlayDiffSummary() : edits_(std::make_unique<Edits>()) {}
// Defined here because destroying the unique_ptr needs the complete Edits type, which the header
// only declares.
OverlayDiffSummary::~OverlayDiffSummary() = default;

void OverlayDiffSummary::add(std::string_view path, std::string_view old_text, std::string_view new_text,
                             bool deleted, bool in_base) {
  const LineDiff diff = diff_lines(old_text, new_text);
  EditKey key{marked_lines(diff.old_lines, diff.removed), marked_lines(diff.new_lines, diff.added)};

  // Deletion is tested first, so an entry without content is noted as deleted whatever in_base
  // says.
  const char* note = deleted ? " (deleted)" : !in_base ? " (added)" : "";
  lines_ += " ";
  lines_ += path;
  // The counts have to be read before the key is moved into the map below.
  lines_ += " | +" + std::to_string(key.second.size()) + " -" + std::to_string(key.first.size()) + note + "\n";
  ++files_;
  // Overlay paths are distinct, so counting entries counts paths.
  if (!key.first.empty() || !key.second.empty()) ++edits_->files_per_edit[std::move(key)];
}

std::string OverlayDiffSummary::text() const {
  std::string out = lines_ + " " + std::to_string(files_) + " file(s) changed\n";
  // The heading waits for the first edit shared by two files, so a summary without repeats ends at
  // the total.
  bool heading = false;
  for (const auto& [key, files] : edits_->files_per_edit) {
    if (files < 2) continue;
    if (!heading) out += "repeated replacements:\n";
    heading = true;
    out += " " + std::to_string(files) + " files:\n";
    for (const auto& line : key.first) out += "   -" + line + "\n";
    for (const auto& line : key.second) out += "   +" + line + "\n";
  }
  return out;
}

std::string format_overlay_diff(const SpecTree& base, const Overlay& overlay) {
  OverlayDiffSummary summary;
  for (const auto& [path, content] : overlay) {
    const EntryTexts texts = overlay_entry_texts(base, path, content);
    summary.add(path, texts.old_text, texts.new_text, !content, base.contains(path));
  }
  return summary.text();
}

Json status_rows(const Overlay& overlay, const SpecTree& base) {
  // Starting from an array makes an empty overlay print as [] and not as null.
  Json rows = Json::array();
  for (const auto& [path, content] : overlay) {
    rows.push_back({{"path", path}, {"change", file_change_kind(base, path, content)}});
  }
  return rows;
}

Json diff_file_rows(const Overlay& overlay, const SpecTree& base) {
  Json rows = Json::array();
  for (const auto& [path, content] : overlay) {
    const EntryTexts texts = overlay_entry_texts(base, path, content);
    rows.push_back({{"path", path},
                    {"change", file_change_kind(base, path, content)},
                    // The file's bytes may be anything; JSON text stays UTF-8.
                    {"unified", lossy_utf8(format_file_diff(path, texts.old_text, texts.new_text))}});
  }
  return rows;
}

// The layout is to_json_pretty's: two-space indent, members in key order,
// the rows at the third level.
std::string DiffJsonText::row(std::string_view change, std::string_view path, std::string_view unified) {
  // The first row also opens the document, and a later one first puts the comma after its
  // predecessor. That is why a row ends without a line end.
  std::string out = any_rows_ ? ",\n    {\n" : "{\n  \"files\": [\n    {\n";
  any_rows_ = true;
  out += "      \"change\": " + json_string_literal(change) + ",\n";
  out += "      \"path\": " + json_string_literal(path) + ",\n";
  // The file's bytes may be anything; JSON text stays UTF-8.
  out += "      \"unified\": " + json_string_literal(lossy_utf8(unified)) + "\n    }";
  return out;
}

std::string DiffJsonText::end(std::int64_t from) const {
  // Without rows nothing has opened the document yet, so this writes the opening and an empty
  // array on one line.
  std::string out = any_rows_ ? "\n  ],\n" : "{\n  \"files\": [],\n";
  out += "  \"from\": " + std::to_string(from) + "\n}\n";
  return out;
}

Status render_spec_log(const CommandContext& ctx, const Json& reply, const std::optional<std::string>& path) {
  return render_reply(ctx, reply, [&] {
    // One flag decides both the heading and the cell, which keeps the columns of headings and rows
    // aligned.
    const bool with_change = path.has_value();
    std::vector<std::string> headers{"REVISION", "CREATED", "AUTHOR", "CHANGE SET"};
    if (with_change) headers.push_back("CHANGE");
    headers.push_back("MESSAGE");
    const auto rows = rows_of(member_or_null(reply, "items"), [&](const Json& entry) {
      // A revision whose change_set gives no integer shows "-" in that column.
      const auto change_set = int64_value(member_or_null(entry, "change_set"));
      TableRow row{"r" + member_json_text(entry, "revision"), time_text(entry, "created_at"),
                   field_text(entry, "created_by"),
                   change_set ? "CS-" + std::to_string(*change_set) : "-"};
      if (with_change) row.push_back(field_text(entry, "change"));
      row.push_back(field_text(entry, "message"));
      return row;
    });
    return format_table(headers, rows);
  });
}

void warn_sparse_skipped(const CommandContext& ctx, std::int64_t revision, const std::vector<std::string>& names) {
  // The name is the server's: escaped, a line feed included.
  for (const std::string& name : names) {
    print_stderr_line(ctx, "warning: r" + std::to_string(revision) + ": skipped the sparse archive member " +
                               terminal_text(name));
  }
}

}  // namespace wick
