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
#include "output/render_frame.h"
#include "output/table.h"
#include "workcopy/line_diff.h"
#include "workcopy/overlay_entry.h"

namespace wick {
namespace {

constexpr std::size_t kContextLines = 3;

// "{start},{count}", the count left out when it is 1; an empty range names
// the line before it.
std::string hunk_range(std::size_t first_index, std::size_t count) {
  const std::size_t start = count == 0 ? first_index : first_index + 1;
  std::string text = std::to_string(start);
  if (count != 1) text += "," + std::to_string(count);
  return text;
}

void append_hunk(const LineDiff& diff, const std::vector<ScriptLine>& script, std::size_t begin,
                 std::size_t end, std::string& out) {
  std::size_t old_count = 0, new_count = 0;
  for (std::size_t e = begin; e < end; ++e) {
    if (script[e].op != LineOp::kAdded) ++old_count;
    if (script[e].op != LineOp::kRemoved) ++new_count;
  }
  out += "@@ -" + hunk_range(script[begin].old_index, old_count) + " +" +
         hunk_range(script[begin].new_index, new_count) + " @@\n";
  for (std::size_t e = begin; e < end; ++e) {
    const ScriptLine& line = script[e];
    std::string_view text;
    switch (line.op) {
      case LineOp::kContext:
        out += ' ';
        text = diff.old_lines[line.old_index];
        break;
      case LineOp::kRemoved:
        out += '-';
        text = diff.old_lines[line.old_index];
        break;
      case LineOp::kAdded:
        out += '+';
        text = diff.new_lines[line.new_index];
        break;
    }
    out += text;
    if (text.empty() || text.back() != '\n') out += "\n\\ No newline at end of file\n";
  }
}

}  // namespace

std::string format_file_diff(std::string_view path, std::string_view old_text,
                             std::string_view new_text) {
  const LineDiff diff = diff_lines(old_text, new_text);
  const std::vector<ScriptLine> script = edit_script(diff);

  std::vector<std::size_t> changes;
  for (std::size_t e = 0; e < script.size(); ++e) {
    if (script[e].op != LineOp::kContext) changes.push_back(e);
  }
  if (changes.empty()) return "";

  std::string out = "--- a/" + std::string(path) + "\n+++ b/" + std::string(path) + "\n";
  std::size_t first = 0;
  while (first < changes.size()) {
    std::size_t last = first;
    while (last + 1 < changes.size() && changes[last + 1] - changes[last] - 1 <= 2 * kContextLines) {
      ++last;
    }
    const std::size_t begin = changes[first] >= kContextLines ? changes[first] - kContextLines : 0;
    const std::size_t end = std::min(script.size(), changes[last] + 1 + kContextLines);
    append_hunk(diff, script, begin, end, out);
    first = last + 1;
  }
  return out;
}

namespace {

// What one file's edit removed and added, each line without its trailing
// white space and line end. Ordered as whole lists, byte by byte.
using EditKey = std::pair<std::vector<std::string>, std::vector<std::string>>;

std::vector<std::string> marked_lines(const std::vector<std::string_view>& lines,
                                      const std::vector<bool>& marks) {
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

void OverlayDiffSummary::add(std::string_view path, std::string_view old_text, std::string_view new_text,
                             bool deleted, bool in_base) {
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

std::string format_overlay_diff(const SpecTree& base, const Overlay& overlay) {
  OverlayDiffSummary summary;
  for (const auto& [path, content] : overlay) {
    const EntryTexts texts = overlay_entry_texts(base, path, content);
    summary.add(path, texts.old_text, texts.new_text, !content, base.contains(path));
  }
  return summary.text();
}

Json status_rows(const Overlay& overlay, const SpecTree& base) {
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
                    {"unified", format_file_diff(path, texts.old_text, texts.new_text)}});
  }
  return rows;
}

// The layout is to_json_pretty's: two-space indent, members in key order,
// the rows at the third level.
std::string DiffJsonText::row(std::string_view change, std::string_view path, std::string_view unified) {
  std::string out = any_rows_ ? ",\n    {\n" : "{\n  \"files\": [\n    {\n";
  any_rows_ = true;
  out += "      \"change\": " + json_string_literal(change) + ",\n";
  out += "      \"path\": " + json_string_literal(path) + ",\n";
  out += "      \"unified\": " + json_string_literal(unified) + "\n    }";
  return out;
}

std::string DiffJsonText::end(std::int64_t from) const {
  std::string out = any_rows_ ? "\n  ],\n" : "{\n  \"files\": [],\n";
  out += "  \"from\": " + std::to_string(from) + "\n}\n";
  return out;
}

Status render_spec_log(const CommandContext& ctx, const Json& reply, const std::optional<std::string>& path) {
  return render_reply(ctx, reply, [&] {
    const bool with_change = path.has_value();
    std::vector<std::string> headers{"REVISION", "CREATED", "AUTHOR", "CHANGE SET"};
    if (with_change) headers.push_back("CHANGE");
    headers.push_back("MESSAGE");
    const auto rows = rows_of(member_or_null(reply, "items"), [&](const Json& entry) {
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

}  // namespace wick
