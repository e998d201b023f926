#include "commands/diff/diff_render.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/json_text.h"
#include "core/unicode.h"
#include "workcopy/line_diff.h"

namespace wick {
namespace {

constexpr std::size_t kContextLines = 3;
// How much of a diff at most is made JSON text at a time.
constexpr std::size_t kJsonPieceBytes = std::size_t{64} << 10;

// "{start},{count}", the count left out when it is 1; an empty range names
// the line before it.
std::string hunk_range(std::size_t first_index, std::size_t count) {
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
    if (i < n && j < m && !diff.removed[i] && !diff.added[j]) {
      ++i, ++j;
      continue;
    }
    ChangeRun run{i, 0, j, 0};
    while (i < n && diff.removed[i]) ++i, ++run.old_count;
    while (j < m && diff.added[j]) ++j, ++run.new_count;
    runs.push_back(run);
  }
  return runs;
}

void append_line(char mark, std::string_view text, std::string& out) {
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
  const std::size_t before = std::min(kContextLines, head.old_start);
  const std::size_t old_end = tail.old_start + tail.old_count;
  const std::size_t after = std::min(kContextLines, diff.old_lines.size() - old_end);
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

std::string format_file_diff(std::string_view path, std::string_view old_text, std::string_view new_text) {
  const LineDiff diff = diff_lines(old_text, new_text);
  const std::vector<ChangeRun> runs = change_runs(diff);
  if (runs.empty()) return "";

  std::string out = "--- a/" + std::string(path) + "\n+++ b/" + std::string(path) + "\n";
  std::size_t first = 0;
  while (first < runs.size()) {
    // Runs at most twice the context apart share a hunk.
    std::size_t last = first;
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

std::vector<std::string> marked_lines(const std::vector<std::string_view>& lines, const std::vector<bool>& marks) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (marks[i]) kept.emplace_back(trim_end(lines[i]));
  }
  return kept;
}

}  // namespace

struct OverlayDiffSummary::Edits {
  std::map<EditKey, std::size_t> files_per_edit;
};

OverlayDiffSummary::OverlayDiffSummary() : edits_(std::make_unique<Edits>()) {}
OverlayDiffSummary::~OverlayDiffSummary() = default;

void OverlayDiffSummary::add(std::string_view path, std::string_view old_text, std::string_view new_text, bool deleted,
                             bool in_base) {
  const LineDiff diff = diff_lines(old_text, new_text);
  EditKey key{marked_lines(diff.old_lines, diff.removed), marked_lines(diff.new_lines, diff.added)};

  const char* note = deleted ? " (deleted)" : !in_base ? " (added)" : "";
  lines_ += " ";
  lines_ += path;
  lines_ += " | +" + std::to_string(key.second.size()) + " -" + std::to_string(key.first.size()) + note + "\n";
  ++files_;
  // Overlay paths are distinct, so counting entries counts paths.
  if (!key.first.empty() || !key.second.empty()) ++edits_->files_per_edit[std::move(key)];
}

std::string OverlayDiffSummary::text() const {
  std::string out = lines_ + " " + std::to_string(files_) + " file(s) changed\n";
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

DiffJsonText::DiffJsonText(OutputBatches& out) : out_(out) {}

void DiffJsonText::begin(std::string& out) {
  if (begun_) return;
  begun_ = true;
  json_.open_object(out);
  json_.key(out, "files");
  json_.open_array(out);
}

// The members in key order, as print_json writes them.
Status DiffJsonText::row(std::string_view change, std::string_view path, std::string_view unified) {
  std::string& out = out_.buffer();
  begin(out);
  json_.element(out);
  json_.open_object(out);
  json_.key(out, "change");
  append_json_string_literal(out, change);
  json_.key(out, "path");
  append_json_string_literal(out, path);
  json_.key(out, "unified");
  // The file's bytes may be anything; JSON text stays UTF-8. Piece by
  // piece, each cut where no character spans the cut, so that a large
  // diff is never copied whole.
  out.push_back('"');
  for (std::size_t at = 0; at < unified.size();) {
    const std::size_t cut = utf8_cut_before(unified, std::min(unified.size(), at + kJsonPieceBytes));
    append_json_string_chars(out, lossy_utf8(unified.substr(at, cut - at)));
    at = cut;
    WICK_TRY(out_.flush_when_full());
  }
  out.push_back('"');
  json_.close(out);
  return out_.flush_when_full();
}

Status DiffJsonText::end(std::int64_t from) {
  std::string& out = out_.buffer();
  begin(out);
  json_.close(out);
  json_.key(out, "from");
  out += std::to_string(from);
  json_.close(out);
  out += '\n';
  return out_.finish();
}

}  // namespace wick
