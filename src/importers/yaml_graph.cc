/*
 * Turns the events libyaml reports for the first document of a text into a flat array of nodes
 * that refer to one another by index. read_yaml_graph pulls events one at a time from Parser,
 * which owns the libyaml state, and hands them to GraphBuilder, which keeps a stack of open
 * collections and hangs a new node on the innermost one. Aliases become references to the node
 * already built, so nothing is expanded here; the size an expansion would have is added up as
 * collections close. Once the first document ends, the same Parser is drained to describe the
 * documents after it.
 */
#include "importers/yaml_graph.h"

#include <yaml.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/unicode.h"

namespace wick {

std::string yaml_error_at(const YamlMark& mark, const std::string& message) {
  return "line " + std::to_string(mark.line) + ", column " + std::to_string(mark.column) + ": " + message;
}

Error yaml_too_deep(const YamlMark& mark, std::size_t max_depth) {
  return Error(yaml_error_at(mark, "nested deeper than " + std::to_string(max_depth) + " levels"));
}

namespace {

// libyaml counts lines and columns from 0, messages from 1. A converted mark thus has a line of at
// least 1, which read_later_documents relies on to tell a mark that is set from one that is not.
YamlMark mark_of(const yaml_mark_t& mark) { return {mark.line + 1, mark.column + 1}; }

// The place of a byte offset, with lines ended as libyaml ends them: a line
// feed, a carriage return with or without a line feed after it, NEL, LS or PS.
YamlMark mark_at_offset(std::string_view text, std::size_t offset) {
  YamlMark mark{1, 1};
  // An offset past the end gives the place just after the last character.
  offset = std::min(offset, text.size());
  for (std::size_t i = 0; i < offset;) {
    // A length of 0 would stall the loop, so at least one byte is taken. The column grows by one
    // per character, whatever its width in bytes.
    std::size_t width = std::max<std::size_t>(1, utf8_char_length_at(text, i));
    bool line_end = text[i] == '\n' || text[i] == '\r' || text.substr(i, 2) == "\xC2\x85" ||
                    text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9";
    if (text.substr(i, 2) == "\r\n") width = 2;
    i += width;
    if (line_end) {
      ++mark.line;
      mark.column = 1;
    } else {
      ++mark.column;
    }
  }
  return mark;
}

// Words the parser's last failure. `text` is needed because a reader error carries a byte offset
// and no mark, unlike scanner and parser errors.
std::string parser_error(const yaml_parser_t& parser, std::string_view text) {
  const std::string problem = parser.problem != nullptr ? parser.problem : "not valid YAML";
  switch (parser.error) {
    case YAML_MEMORY_ERROR:
      return "out of memory";
    case YAML_READER_ERROR: {
      // The text is UTF-8 already: a character the reader refuses is a
      // control character.
      const YamlMark mark = mark_at_offset(text, parser.problem_offset);
      // A negative value means libyaml has no single character to blame, so its own wording
      // stands.
      if (parser.problem_value < 0) return yaml_error_at(mark, problem);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(parser.problem_value));
      return yaml_error_at(mark, std::string("a control character (") + code +
                                     "), which YAML allows only written as an escape in double quotes");
    }
    default:
      break;
  }
  const YamlMark mark = mark_of(parser.problem_mark);
  std::string message = yaml_error_at(mark, problem);
  if (parser.context == nullptr) return message;
  const YamlMark context = mark_of(parser.context_mark);
  message += std::string(" (") + parser.context;
  if (context.line != mark.line || context.column != mark.column) {
    message += " at line " + std::to_string(context.line) + ", column " + std::to_string(context.column);
  }
  return message + ")";
}

YamlTag tag_of(const yaml_char_t* tag, YamlLocalTags local_tags) {
  if (tag == nullptr) return YamlTag::none;
  const std::string_view text(reinterpret_cast<const char*>(tag));
  // Must come before the test for local tags below, since "!" starts with '!' as well.
  if (text == "!") return YamlTag::non_specific;
  struct Named {
    std::string_view tag;
    YamlTag value;
  };
  // Full tags suffice here: libyaml has already expanded shorthands, so !!str arrives as
  // tag:yaml.org,2002:str.
  static constexpr Named kNamed[] = {
      {YAML_STR_TAG, YamlTag::str},
      {"tag:yaml.org,2002:merge", YamlTag::merge},
      {YAML_BOOL_TAG, YamlTag::boolean},
      {YAML_INT_TAG, YamlTag::integer},
      {YAML_FLOAT_TAG, YamlTag::floating},
      {YAML_NULL_TAG, YamlTag::null},
      {"tag:yaml.org,2002:binary", YamlTag::binary},
      {YAML_TIMESTAMP_TAG, YamlTag::timestamp},
      {"tag:yaml.org,2002:omap", YamlTag::omap},
      {"tag:yaml.org,2002:set", YamlTag::set},
  };
  for (const Named& named : kNamed) {
    if (text == named.tag) return named.value;
  }
  if (!text.starts_with('!')) return YamlTag::other;
  return local_tags == nullptr ? YamlTag::local : local_tags(text);
}

// Where the first \/ escape stands in the source of a double-quoted scalar,
// `source` running from its first property (anchor or tag) to its closing
// quote.
std::optional<std::size_t> slash_escape_in(std::string_view source) {
  std::size_t i = 0;
  // Properties, and the spaces, line breaks and comments between them.
  while (i < source.size() && source[i] != '"') {
    // A quote inside a comment must not pass for the scalar's opening quote.
    if (source[i] == '#') {
      while (i < source.size() && source[i] != '\n' && source[i] != '\r') ++i;
    } else if (source[i] == '&' || source[i] == '!') {
      // A property is skipped whole, up to a blank or line break, so a # or a quote within it
      // starts nothing.
      while (i < source.size() && source[i] != ' ' && source[i] != '\t' && source[i] != '\n' && source[i] != '\r') {
        ++i;
      }
    } else {
      ++i;
    }
  }
  // The first step passes the opening quote; if none was found, i is already past the end and the
  // loop does not run.
  for (++i; i < source.size() && source[i] != '"'; ++i) {
    if (source[i] != '\\') continue;
    if (i + 1 < source.size() && source[i + 1] == '/') return i;
    // The escaped character is skipped too. In "a\\/b" the second backslash belongs to the first,
    // so the slash after it is no escape, and an escaped quote does not end the scan.
    ++i;
  }
  return std::nullopt;
}

// A total that reaches the ceiling stays there, so aliases of aliases, which can multiply a count
// at every level, stop adding to it.
std::size_t saturated_sum(std::size_t a, std::size_t b) { return std::min(kYamlCountCeiling, a + b); }

// Owns the libyaml parser and its current event, both freed once, hence no copies. The text is not
// copied and must outlive the object.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {
    // A constructor cannot return an error, so a failed allocation is remembered and reported by
    // next().
    ready_ = yaml_parser_initialize(&parser_) != 0;
    if (!ready_) return;
    // With the encoding set, libyaml does not guess one from the first bytes.
    yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
    // An empty view may hold a null pointer, which libyaml's input function does not accept. The
    // array is static because libyaml keeps the pointer.
    static const unsigned char kEmpty[] = "";
    yaml_parser_set_input_string(&parser_, text.empty() ? kEmpty : reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
  }
  ~Parser() {
    if (has_event_) yaml_event_delete(&event_);
    if (ready_) yaml_parser_delete(&parser_);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // The next event, valid until the next call.
  Result<const yaml_event_t*> next() {
    if (!ready_) return Error("out of memory");
    if (has_event_) yaml_event_delete(&event_);
    // On failure there is no event left to free. Callers must stop at the first error: asked
    // again, libyaml reports success with an event of no type, and a loop waiting for the stream's
    // end would not finish.
    has_event_ = yaml_parser_parse(&parser_, &event_) != 0;
    if (!has_event_) return Error(parser_error(parser_, text_));
    return &event_;
  }

  // Where the last refusal stands.
  YamlMark problem_mark() const {
    if (parser_.error == YAML_READER_ERROR) return mark_at_offset(text_, parser_.problem_offset);
    return mark_of(parser_.problem_mark);
  }

 private:
  std::string_view text_;
  yaml_parser_t parser_{};
  yaml_event_t event_{};
  bool ready_ = false;
  bool has_event_ = false;
};

// Builds the graph of one document. open_ holds the indices of unfinished collections, and a
// mapping's items alternate key and value. An entry is first placed in its parent, then counted
// there once complete: at once for a scalar or alias, at the end event for a collection.
class GraphBuilder {
 public:
  GraphBuilder(std::string_view text, std::size_t max_depth, YamlLocalTags local_tags)
      : text_(text),
        max_depth_(max_depth),
        local_tags_(local_tags),
        may_hold_slash_escapes_(text.find("\\/") != std::string_view::npos) {}

  // Copies what it needs out of the event, whose strings are freed by the parser's next step.
  Status add(const yaml_event_t& event) {
    const YamlMark mark = mark_of(event.start_mark);
    switch (event.type) {
      case YAML_SCALAR_EVENT: {
        const auto& scalar = event.data.scalar;
        YamlNode node;
        node.plain = scalar.style == YAML_PLAIN_SCALAR_STYLE;
        node.tag = tag_of(scalar.tag, local_tags_);
        node.mark = mark;
        node.text.assign(reinterpret_cast<const char*>(scalar.value), scalar.length);
        // One node, the bytes of its text, none of them repeated.
        node.expansion = {1, node.text.size(), 0};
        if (scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE) note_slash_escape(event);
        const YamlExpansion expansion = node.expansion;
        WICK_TRY(place(std::move(node), scalar.anchor));
        keep_ruby_tag(scalar.tag);
        // Must follow place(), because the count tells keys from values by how many items the
        // parent already has.
        count_in_parent(expansion, false);
        return {};
      }
      case YAML_SEQUENCE_START_EVENT:
        return open(YamlNode::Kind::sequence, mark, event.data.sequence_start.anchor, event.data.sequence_start.tag);
      case YAML_MAPPING_START_EVENT:
        return open(YamlNode::Kind::mapping, mark, event.data.mapping_start.anchor, event.data.mapping_start.tag);
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        // The collection's totals are final now. They are copied before the pop, after which
        // open_.back() is the parent that receives them.
        const YamlExpansion expansion = graph_.nodes[open_.back()].expansion;
        open_.pop_back();
        count_in_parent(expansion, false);
        return {};
      }
      case YAML_ALIAS_EVENT:
        return alias(reinterpret_cast<const char*>(event.data.alias.anchor), mark);
      case YAML_DOCUMENT_START_EVENT:
        if (const yaml_version_directive_t* version = event.data.document_start.version_directive) {
          graph_.version = YamlVersion{version->major, version->minor, mark};
        }
        return {};
      default:
        return {};
    }
  }

  YamlGraph take() { return std::move(graph_); }

 private:
  Status open(YamlNode::Kind kind, const YamlMark& mark, const yaml_char_t* anchor, const yaml_char_t* tag_text) {
    YamlNode node;
    node.kind = kind;
    node.tag = tag_of(tag_text, local_tags_);
    node.mark = mark;
    node.expansion = {1, 0, 0};
    WICK_TRY(place(std::move(node), anchor));
    // place() has just appended the node, so it is the last one. Pushing it only now keeps the
    // collection from counting towards its own depth.
    open_.push_back(static_cast<std::uint32_t>(graph_.nodes.size() - 1));
    keep_ruby_tag(tag_text);
    return {};
  }

  // The tag of the node placed last, where a reader names it.
  void keep_ruby_tag(const yaml_char_t* tag) {
    if (graph_.nodes.back().tag != YamlTag::ruby_object) return;
    graph_.ruby_tags[static_cast<std::uint32_t>(graph_.nodes.size() - 1)] = reinterpret_cast<const char*>(tag);
  }

  Status place(YamlNode node, const yaml_char_t* anchor) {
    // With a limit of 2, [[]] passes, but in [[1]] the scalar meets two open collections and is
    // refused.
    if (open_.size() >= max_depth_) return too_deep(node.mark);
    const auto index = static_cast<std::uint32_t>(graph_.nodes.size());
    graph_.nodes.push_back(std::move(node));
    // An anchor written again replaces the earlier one for later aliases; those already read keep
    // their node's index. A collection is registered as it opens, so an alias inside it finds it.
    if (anchor != nullptr) anchors_[reinterpret_cast<const char*>(anchor)] = index;
    if (!open_.empty()) graph_.nodes[open_.back()].items.push_back(YamlRef{index, kNotAnAlias});
    return {};
  }

  Status alias(const std::string& name, const YamlMark& mark) {
    auto found = anchors_.find(name);
    if (found == anchors_.end()) {
      return Error(yaml_error_at(mark, "the alias *" + name + " names no anchor written before it"));
    }
    const std::uint32_t node = found->second;
    // Reached there, the node itself would stand that deep.
    if (open_.size() >= max_depth_) return too_deep(graph_.nodes[node].mark);
    // open_ is not empty here: an alias standing as the whole document has no anchor before it and
    // was refused above. The alias's index is taken before it is appended below.
    graph_.nodes[open_.back()].items.push_back(YamlRef{node, static_cast<std::uint32_t>(graph_.aliases.size())});
    graph_.aliases.push_back(YamlAlias{name, mark});
    // An alias of a collection still open holds itself and expands without
    // end; the reader says so where it meets it.
    const bool holds_itself = std::find(open_.begin(), open_.end(), node) != open_.end();
    // An open collection has only partial totals, which would understate it, so the ceiling stands
    // in for them.
    const YamlExpansion expansion = holds_itself
                                        ? YamlExpansion{kYamlCountCeiling, kYamlCountCeiling, kYamlCountCeiling}
                                        : graph_.nodes[node].expansion;
    count_in_parent(expansion, true);
    return {};
  }

  // The last entry of the open collection, now complete, expands to
  // `expansion`; `repeated` when an alias stands there.
  void count_in_parent(const YamlExpansion& expansion, bool repeated) {
    if (open_.empty()) return;
    YamlNode& parent = graph_.nodes[open_.back()];
    // The entry is already in items, so an odd size means it is a key. Keys add their bytes but no
    // nodes.
    const bool key = parent.kind == YamlNode::Kind::mapping && parent.items.size() % 2 == 1;
    YamlExpansion& total = parent.expansion;
    if (!key) total.nodes = saturated_sum(total.nodes, expansion.nodes);
    total.bytes = saturated_sum(total.bytes, expansion.bytes);
    // Behind an alias every byte is a repeat; otherwise only those the entry itself repeats. {a:
    // &x hi, b: *x} comes to 3 nodes, 6 bytes and 2 repeated bytes.
    total.repeated_bytes = saturated_sum(total.repeated_bytes, repeated ? expansion.bytes : expansion.repeated_bytes);
  }

  Error too_deep(const YamlMark& mark) const { return yaml_too_deep(mark, max_depth_); }

  // The byte offset of a mark's index, which counts characters; marks come
  // in the order written, so the walk goes on from the last one.
  std::size_t byte_offset(std::size_t index) {
    // The walk does not go back: an index before the last one would return the last position.
    // Going on from there keeps the cost to one pass over the text.
    while (walked_chars_ < index && walked_bytes_ < text_.size()) {
      walked_bytes_ += std::max<std::size_t>(1, utf8_char_length_at(text_, walked_bytes_));
      ++walked_chars_;
    }
    return walked_bytes_;
  }

  void note_slash_escape(const yaml_event_t& event) {
    // Only the first escape is kept, and a text without the two characters in a row skips the walk
    // altogether.
    if (!may_hold_slash_escapes_ || graph_.slash_escape) return;
    const std::size_t begin = byte_offset(event.start_mark.index);
    const std::size_t end = byte_offset(event.end_mark.index);
    if (auto at = slash_escape_in(text_.substr(begin, end - begin))) {
      // The position found is relative to the scalar's source, so its start is added back.
      graph_.slash_escape = mark_at_offset(text_, begin + *at);
    }
  }

  std::string_view text_;
  std::size_t max_depth_;
  YamlLocalTags local_tags_;
  bool may_hold_slash_escapes_;
  std::size_t walked_chars_ = 0;
  std::size_t walked_bytes_ = 0;
  YamlGraph graph_;
  std::vector<std::uint32_t> open_;  // the collections being read, outermost first
  std::unordered_map<std::string, std::uint32_t> anchors_;
};

// Every document after the first, read only as far as libyaml reads it.
std::vector<YamlLaterDocument> read_later_documents(Parser& parser) {
  std::vector<YamlLaterDocument> later;
  std::size_t number = 1;
  bool open = false;  // a later document has begun and not ended
  for (;;) {
    Result<const yaml_event_t*> event = parser.next();
    if (!event) {
      // An error between documents belongs to the one about to begin, which gets an entry of its
      // own; this also ensures there is a last entry to fill in. An error inside an open document
      // goes to that document's entry.
      if (!open) later.push_back(YamlLaterDocument{.number = number + 1});
      YamlLaterDocument& at = later.back();
      at.mark = parser.problem_mark();
      at.empty = false;
      at.error = event.error().to_string();
      return later;
    }
    const yaml_event_t& read = **event;
    if (read.type == YAML_STREAM_END_EVENT) return later;
    if (read.type == YAML_DOCUMENT_START_EVENT) {
      later.push_back(YamlLaterDocument{.number = ++number});
      open = true;
      continue;
    }
    if (read.type == YAML_DOCUMENT_END_EVENT) {
      open = false;
      continue;
    }
    YamlLaterDocument& at = later.back();
    // The first event after a document's start sets its mark and whether it is empty; later ones
    // are passed over.
    if (at.mark.line != 0) continue;
    at.mark = mark_of(read.start_mark);
    // libyaml gives a document of nothing an empty plain scalar.
    at.empty = read.type == YAML_SCALAR_EVENT && read.data.scalar.length == 0 &&
               read.data.scalar.style == YAML_PLAIN_SCALAR_STYLE && read.data.scalar.tag == nullptr &&
               read.data.scalar.anchor == nullptr;
  }
}

}  // namespace

// A text with no document gives a graph without nodes. An error in the first document fails the
// read, while one in a later document is recorded in that document's entry and the graph is still
// returned.
Result<YamlGraph> read_yaml_graph(std::string_view text, std::size_t max_depth, YamlLocalTags local_tags) {
  Parser parser(text);
  GraphBuilder builder(text, max_depth, local_tags);
  for (;;) {
    WICK_ASSIGN(const yaml_event_t* event, parser.next());
    if (event->type == YAML_STREAM_END_EVENT) return builder.take();
    if (event->type == YAML_DOCUMENT_END_EVENT) {
      YamlGraph graph = builder.take();
      graph.later_documents = read_later_documents(parser);
      return graph;
    }
    WICK_TRY(builder.add(*event));
  }
}

}  // namespace wick
