#include "spec/source_comments.h"

#include <algorithm>
#include <optional>

#include "core/json.h"
#include "core/unicode.h"
#include "spec/toml_tree.h"

namespace wick {
namespace {

// Accepted spec texts nest at most 33 levels; deeper parts of a text that
// was not accepted are left without comments.
constexpr std::size_t kMaxWalkDepth = 64;

// One line of the source that comments can stand above: a key line or a
// table header (of a table or of an item of an array of tables).
struct SourceItem {
  std::size_t start = 0;  // first byte of the line's key or of the '['
  std::size_t end = 0;    // just after the value or the header
  CommentPath path;       // a header's path, or the full path of a key line's value
  bool header = false;
};

std::vector<std::string> comment_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    if (!line.empty() && line.front() == '#') lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

class ItemCollector {
 public:
  ItemCollector(std::string_view text) : text_(text), offsets_(text) {}

  void walk(const toml::table& table, CommentPath& path) {
    if (path.size() >= kMaxWalkDepth) return;
    for (auto&& [key, node] : table) {
      path.emplace_back(key.str());
      if (auto* sub = node.as_table(); sub != nullptr && !sub->is_inline()) {
        add_header_candidate(*sub, path);
        walk(*sub, path);
      } else if (is_array_of_sections(node)) {
        const toml::array& array = *node.as_array();
        for (std::size_t i = 0; i < array.size(); ++i) {
          path.push_back(std::to_string(i));
          add_header_candidate(*array[i].as_table(), path);
          walk(*array[i].as_table(), path);
          path.pop_back();
        }
      } else {
        add_key_line(key, node, path);
      }
      path.pop_back();
    }
  }

  // The items in source order. Where several tables start at one header
  // (the implicit parents of a dotted header), the deepest is the header's.
  std::vector<SourceItem> items() {
    std::vector<SourceItem> items = std::move(items_);
    std::stable_sort(items.begin(), items.end(), [](const SourceItem& a, const SourceItem& b) {
      if (a.start != b.start) return a.start < b.start;
      return a.path.size() > b.path.size();
    });
    auto same_start = [](const SourceItem& a, const SourceItem& b) { return a.start == b.start; };
    items.erase(std::unique(items.begin(), items.end(), same_start), items.end());
    return items;
  }

  std::string_view text() const { return text_; }

 private:
  static bool is_array_of_sections(const toml::node& node) {
    const toml::array* array = node.as_array();
    if (array == nullptr || array->empty()) return false;
    return std::all_of(array->begin(), array->end(),
                       [](const toml::node& item) { return item.is_table() && !item.as_table()->is_inline(); });
  }

  void add_header_candidate(const toml::table& table, const CommentPath& path) {
    std::size_t start = offsets_.offset(table.source().begin);
    if (start >= text_.size() || text_[start] != '[') return;  // made by a dotted key
    items_.push_back({start, offsets_.offset(table.source().end), path, true});
  }

  void add_key_line(const toml::key& key, const toml::node& value, const CommentPath& path) {
    // A key line starts its line: its first key is the line's first text.
    std::size_t start = offsets_.offset(key.source().begin);
    std::size_t line_start = text_.rfind('\n', start == 0 ? 0 : start - 1);
    line_start = (line_start == std::string_view::npos || start == 0) ? 0 : line_start + 1;
    while (line_start < start && (text_[line_start] == ' ' || text_[line_start] == '\t')) {
      ++line_start;
    }
    items_.push_back({line_start, offsets_.offset(value.source().end), path, false});
  }

  std::string_view text_;
  SourceOffsets offsets_;
  std::vector<SourceItem> items_;
};

// Offset just past the line on which `at` stands.
std::size_t after_line(std::string_view text, std::size_t at) {
  std::size_t newline = text.find('\n', at);
  return newline == std::string_view::npos ? text.size() : newline + 1;
}

void append_lines(std::vector<std::string>& to, std::vector<std::string> lines) {
  to.insert(to.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

SourceComments file_comments(std::string_view text, const std::vector<SourceItem>& items) {
  SourceComments comments;
  CommentPath section;  // the path of the header the current lines stand under
  // A byte-order mark is not text: a comment right after it is a comment line.
  std::size_t previous_end = text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
  for (const SourceItem& item : items) {
    std::string_view before = text.substr(previous_end, item.start - std::min(previous_end, item.start));
    std::vector<std::string> lines = comment_lines(before);
    CommentPath owner = item.path;
    if (item.header) {
      section = item.path;
    } else if (std::equal(section.begin(), section.end(), item.path.begin(),
                          item.path.begin() + std::min(section.size(), item.path.size())) &&
               item.path.size() > section.size()) {
      // The lines above `a.b = 1` belong to the entry `a` of the section.
      owner.resize(section.size() + 1);
    }
    if (!lines.empty()) append_lines(comments.leading[owner], std::move(lines));
    std::size_t line_end = after_line(text, item.end);
    if (!item.header) {
      std::string_view rest = trim(text.substr(item.end, line_end - item.end));
      if (!rest.empty() && rest.front() == '#') comments.trailing[item.path] = std::string(rest);
    }
    previous_end = std::max(previous_end, line_end);
  }
  comments.closing = comment_lines(text.substr(std::min(previous_end, text.size())));
  return comments;
}

}  // namespace

SourceComments collect_source_comments(std::string_view text) {
  SourceComments comments;
  visit_parsed_toml(
      text,
      [&](const toml::table& root) {
        ItemCollector collector(text);
        CommentPath path;
        collector.walk(root, path);
        comments = file_comments(text, collector.items());
      },
      [](const TomlSyntaxError&) {});
  return comments;
}

}  // namespace wick
