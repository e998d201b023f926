#include "importers/yaml_reader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "importers/yaml_converter.h"
#include "importers/yaml_graph.h"
#include "importers/yaml_loader.h"

namespace wick {

namespace {

// Vector's loader (serde_yaml) reads the whole stream and refuses a second
// document, even an empty one.
Error several_documents(const YamlLaterDocument& later) {
  if (!later.error.empty()) return Error(later.error);
  return Error(yaml_error_at(later.mark, "several documents; one is expected"));
}

// go-yaml and Psych stop at the end of the first document: what a later one
// holds, readable or not, never reaches the agent.
std::string later_document_note(const YamlLaterDocument& later, YamlTypes types) {
  std::string text = "document " + std::to_string(later.number) +
                     " is not imported: " + std::string(yaml_loader(types).name) + " reads the first document alone";
  if (!later.error.empty()) text += " (nor is this one valid YAML: " + later.error + ")";
  return yaml_error_at(later.mark, text);
}

// The line and column of a byte of the text.
YamlMark mark_at(std::string_view text, std::size_t at) {
  const std::string_view before = text.substr(0, at);
  const std::size_t line_start =
      before.find_last_of('\n') == std::string_view::npos ? 0 : before.find_last_of('\n') + 1;
  return {static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1,
          char_count(before.substr(line_start)) + 1};
}

// Whether a line begins at `at`: after a line break, as YAML 1.1 has them
// (LF, CR, NEL, LS and PS).
bool begins_line(std::string_view text, std::size_t at) {
  const std::string_view before = text.substr(0, at);
  return before.ends_with('\n') || before.ends_with('\r') || before.ends_with("\u0085") || before.ends_with("\u2028") ||
         before.ends_with("\u2029");
}

// The text with a character of its own in place of each byte order mark
// that begins a later line, for libyaml to read as the loader does: as a
// character of that line. The first private-use character the text does not
// hold, as long in UTF-8 as the mark, so that every position stays; a text
// that holds them all is refused.
struct MarksStoodIn {
  std::string text;
  std::string stand_in;
};

Result<std::optional<MarksStoodIn>> stand_in_for_later_marks(std::string_view text) {
  std::vector<std::size_t> marks;
  for (std::size_t at = text.find(kUtf8ByteOrderMark, 1); at != std::string_view::npos;
       at = text.find(kUtf8ByteOrderMark, at + 1)) {
    if (begins_line(text, at)) marks.push_back(at);
  }
  if (marks.empty()) return std::optional<MarksStoodIn>();
  // The private-use characters the text holds, in one pass: each is three
  // bytes, the first EE or EF, which in valid UTF-8 only ever begins one.
  constexpr char32_t kFirst = 0xE000;
  constexpr char32_t kLast = 0xF8FF;
  std::vector<bool> held(kLast - kFirst + 1);
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead != 0xEE && lead != 0xEF) continue;
    const char32_t c = (char32_t{lead} & 0x0F) << 12 | (char32_t{static_cast<unsigned char>(text[i + 1])} & 0x3F) << 6 |
                       (char32_t{static_cast<unsigned char>(text[i + 2])} & 0x3F);
    if (c >= kFirst && c <= kLast) held[c - kFirst] = true;
  }
  for (char32_t c = kFirst; c <= kLast; ++c) {
    if (held[c - kFirst]) continue;
    std::string stand_in;
    append_utf8(stand_in, c);
    MarksStoodIn stood{std::string(text), stand_in};
    for (std::size_t at : marks) stood.text.replace(at, stand_in.size(), stand_in);
    return std::optional<MarksStoodIn>(std::move(stood));
  }
  return Error(yaml_error_at(mark_at(text, marks.front()),
                             "a byte order mark begins this line, which the Beats' YAML loader reads as a character "
                             "of it; remove it"));
}

// Gives the marks back to the scalars that hold them.
void restore_marks(YamlGraph& graph, const std::string& stand_in) {
  for (YamlNode& node : graph.nodes) {
    if (node.kind != YamlNode::Kind::scalar) continue;
    for (std::size_t at = node.text.find(stand_in); at != std::string::npos;
         at = node.text.find(stand_in, at + kUtf8ByteOrderMark.size())) {
      node.text.replace(at, stand_in.size(), kUtf8ByteOrderMark);
    }
  }
}

// `one_document`: a later document, even an empty one, is refused rather
// than noted.
Result<Json> read_yaml_once(std::string_view text, YamlTypes types, std::vector<YamlNote>* notes, bool one_document) {
  if (!is_valid_utf8(text)) return Error("not valid UTF-8");
  // Said in words of its own rather than as one more control character.
  if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    return Error("line " + std::to_string(line) + ": a NUL character, which YAML allows nowhere");
  }
  const YamlLoader& loader = yaml_loader(types);
  std::optional<MarksStoodIn> stood_in;
  if (loader.keeps_later_marks) {
    WICK_ASSIGN(stood_in, stand_in_for_later_marks(text));
    if (stood_in) text = stood_in->text;
  }
  WICK_ASSIGN(YamlGraph graph, read_yaml_graph(text, kMaxYamlDepth, loader.local_tags));
  if (stood_in) restore_marks(graph, stood_in->stand_in);
  if (loader.refuses_slash_escape && graph.slash_escape) {
    return Error(
        yaml_error_at(*graph.slash_escape,
                      "found unknown escape character \\/, which the Beats' YAML loader refuses; write / alone"));
  }
  // go-yaml, ported from an older libyaml, knows YAML 1.1 alone and refuses
  // a document that claims another version.
  if (loader.yaml_11_only && graph.version && (graph.version->major != 1 || graph.version->minor != 1)) {
    return Error(yaml_error_at(graph.version->mark, "%YAML " + std::to_string(graph.version->major) + "." +
                                                        std::to_string(graph.version->minor) +
                                                        ": the Beats' YAML loader reads YAML 1.1 alone and refuses "
                                                        "this directive; remove the line"));
  }
  if (!graph.later_documents.empty() && one_document) return several_documents(graph.later_documents.front());
  if (graph.nodes.empty()) return Json(nullptr);
  // A document whose aliases expand past a bound is refused, but only after
  // all it expands to is built and thrown away; a check that builds nothing
  // finds the same error in time that grows with the text. The counts of the
  // graph are at least those of a read, so a document within them is read
  // at once.
  const YamlExpansion& whole = graph.nodes.front().expansion;
  if (whole.nodes > kMaxYamlNodes || whole.repeated_bytes > kMaxYamlAliasBytes) {
    Result<Json> checked = YamlConverter(graph, types, nullptr, YamlConverter::Mode::checking).convert(YamlRef{});
    if (!checked) return std::move(checked).error();
  }
  YamlConverter converter(graph, types, notes);
  Result<Json> read = converter.convert(YamlRef{});
  if (read) converter.keep_refusing_notes(*read);
  if (read && notes != nullptr) {
    for (const YamlLaterDocument& later : graph.later_documents) {
      if (!later.empty) notes->push_back(YamlNote{"", later_document_note(later, types)});
    }
  }
  return read;
}

}  // namespace

// A file saved twice with a byte order mark: every agent's loader takes the
// second mark for a character that starts the first line, one column to the
// right of the lines below it. go-yaml then refuses the file or drops a
// character of a later key; libyaml, under Puppet's and Vector's loaders,
// reads the file as written only where that line holds no node (a blank line
// or a comment), else refuses it, or, as Puppet's loader does, keeps the
// first line's key alone.
constexpr std::string_view kTwoMarksError = "the text begins with two byte order marks (EF BB BF EF BB BF), which ";

Result<Json> read_yaml_as_given(std::string_view text, YamlTypes types, std::vector<YamlNote>* notes) {
  return read_yaml_once(text, types, notes, yaml_loader(types).one_document);
}

Result<Json> read_yaml(std::string_view text, YamlTypes types, std::vector<YamlNote>* notes) {
  // As editors on Windows save it, and as every agent's loader skips it.
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  const YamlLoader& loader = yaml_loader(types);
  const bool second_mark = text.starts_with(kUtf8ByteOrderMark);
  if (second_mark && loader.refuses_second_mark) {
    return Error(std::string(kTwoMarksError) +
                 "the Beats' YAML loader misreads: it refuses the file or drops a character of a key; save it with one "
                 "mark or none");
  }
  if (second_mark) {
    // What follows the first line's node is no later document but the rest
    // of the file, misread.
    Result<Json> value = read_yaml_once(text, types, notes, true);
    if (value) return value;
    return std::move(value).error().context(std::string(kTwoMarksError) + std::string(loader.name) +
                                            " reads as a character one column right of the lines below; save it "
                                            "with one mark or none");
  }
  return read_yaml_once(text, types, notes, loader.one_document);
}

}  // namespace wick
