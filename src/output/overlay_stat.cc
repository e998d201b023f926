/*
 * Summarises an overlay in one pass over its entries. Each is diffed against the base, its counts
 * go straight to the output, and its removed and added lines become the key of a map that counts
 * the files per identical edit. The groups follow after the pass, when those counts are final.
 */
#include "output/overlay_stat.h"

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "output/line_diff.h"
#include "output/overlay_entry.h"

namespace wick {
namespace {

// What one file's edit removed and added, each line without its trailing
// white space and line end. Ordered as whole lists, byte by byte.
using EditKey = std::pair<std::vector<std::string>, std::vector<std::string>>;

// `marks` needs a flag for each line, as it is indexed unchecked. The lines are copied because the
// key outlives the texts the views point into.
std::vector<std::string> marked_lines(const std::vector<std::string_view>& lines,
                                      const std::vector<bool>& marks) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (marks[i]) kept.emplace_back(trim_end(lines[i]));
  }
  return kept;
}

}  // namespace

std::string format_overlay_diff(const SpecTree& base, const Overlay& overlay) {
  std::string out;
  std::map<EditKey, std::size_t> files_per_edit;
  for (const auto& [path, content] : overlay) {
    const EntryTexts texts = overlay_entry_texts(base, path, content);
    const LineDiff diff = diff_lines(texts.old_text, texts.new_text);
    EditKey key{marked_lines(diff.old_lines, diff.removed), marked_lines(diff.new_lines, diff.added)};

    const char* note = !content ? " (deleted)" : !base.contains(path) ? " (added)" : "";
    // The sizes are read here because the key is moved into the map below.
    out += " " + path + " | +" + std::to_string(key.second.size()) + " -" +
           std::to_string(key.first.size()) + note + "\n";
    // Overlay paths are distinct, so counting entries counts paths.
    if (!key.first.empty() || !key.second.empty()) ++files_per_edit[std::move(key)];
  }
  out += " " + std::to_string(overlay.size()) + " file(s) changed\n";

  bool heading = false;
  // The map's order makes the groups' order independent of which file came first.
  for (const auto& [key, files] : files_per_edit) {
    if (files < 2) continue;
    if (!heading) out += "repeated replacements:\n";
    heading = true;
    out += " " + std::to_string(files) + " files:\n";
    for (const auto& line : key.first) out += "   -" + line + "\n";
    for (const auto& line : key.second) out += "   +" + line + "\n";
  }
  return out;
}

}  // namespace wick
