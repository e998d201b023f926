// The comments of a spec file's source text, filed by the key path of the
// item they belong to, so that the canonical writer can put them back beside
// the same items whatever the layout of the source was.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wick {

// A place in a document: keys as stored (unquoted), and the zero-based index
// in decimal for an item of an array of tables.
using CommentPath = std::vector<std::string>;

struct SourceComments {
  // Comment lines above a key line, a table header or an item header.
  std::map<CommentPath, std::vector<std::string>> leading;
  // The comment after a value on its line.
  std::map<CommentPath, std::string> trailing;
  // Comment lines after the document's last item.
  std::vector<std::string> closing;
};

// The comments of `text`; empty when the text does not parse. Comment lines
// are trimmed and begin with "#"; blank lines are dropped.
SourceComments collect_source_comments(std::string_view text);

}  // namespace wick
