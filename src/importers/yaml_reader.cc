#include "importers/yaml_reader.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include <yaml-cpp/anchor.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"
#include "importers/yaml_scalar.h"
#include "importers/yaml_source_forms.h"

namespace wick {

namespace {

std::string at(const YAML::Mark& mark, const std::string& message) {
  if (mark.line < 0) return message;
  return "line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1) + ": " + message;
}

// A plain "<<" is a merge key for every YAML 1.1 loader; Puppet's (Psych)
// takes a quoted one for a merge key too, though not one tagged !!str.
bool is_merge_key(const YAML::Node& key, YamlTypes types) {
  if (!key.IsScalar() || key.Scalar() != "<<") return false;
  return key.Tag() == "?" || (types == YamlTypes::puppet && key.Tag() == "!");
}

const char* loader_name(YamlTypes types) {
  return types == YamlTypes::beats ? "the Beats' YAML loader" : "Puppet's YAML loader";
}

void collect_scalars(const YAML::Node& node, std::map<int, std::string>& scalars, std::size_t& budget,
                     std::size_t depth) {
  if (budget == 0 || depth > kMaxYamlDepth) return;
  --budget;
  if (node.IsScalar()) {
    scalars.emplace(node.Mark().pos, node.Scalar());
  } else if (node.IsSequence()) {
    for (const YAML::Node& item : node) collect_scalars(item, scalars, budget, depth + 1);
  } else if (node.IsMap()) {
    for (const auto& entry : node) collect_scalars(entry.second, scalars, budget, depth + 1);
  }
}

std::string trailing_breaks_mended(const std::string& folded, const std::string& literal) {
  std::size_t end = folded.find_last_not_of('\n');
  std::string out = end == std::string::npos ? std::string() : folded.substr(0, end + 1);
  std::size_t literal_end = literal.find_last_not_of('\n');
  out.append(literal.size() - (literal_end == std::string::npos ? 0 : literal_end + 1), '\n');
  return out;
}

// An alias stands where its node was first written, before the alias.
bool is_alias_after(const YAML::Node& value, const YAML::Node& key) { return value.Mark().pos < key.Mark().pos; }

// What is known of collection nodes, found by their identity: an alias is
// the very node its anchor names. The library gives a node no key of its
// own; its position narrows the search to the nodes written there.
template <typename T>
class NodeTable {
 public:
  T* find(const YAML::Node& node) {
    auto at = table_.find(node.Mark().pos);
    if (at == table_.end()) return nullptr;
    for (auto& [known, value] : at->second) {
      if (known.is(node)) return &value;
    }
    return nullptr;
  }

  void put(const YAML::Node& node, T value) {
    if (T* known = find(node)) {
      *known = std::move(value);
    } else {
      table_[node.Mark().pos].emplace_back(node, std::move(value));
    }
  }

 private:
  std::unordered_map<int, std::vector<std::pair<YAML::Node, T>>> table_;
};

class Converter {
 public:
  // `checking` finds the error a full read gives, if any, without reading a
  // collection again where that cannot end in one: a collection it read
  // without error before passes, its nodes counted, wherever the node and
  // depth bounds still hold for all of it. Nothing else can make two reads
  // of one collection end differently (their notes aside, and it makes
  // none), so the error it finds is the full read's. Its values are
  // placeholders, for the error only.
  enum class Mode { build, checking };

  Converter(std::string_view text, YamlTypes types, std::vector<YamlNote>* notes, Mode mode = Mode::build)
      : text_(text), types_(types), notes_(mode == Mode::build ? notes : nullptr), mode_(mode) {}

  Result<Json> convert(const YAML::Node& node) {
    if (mode_ == Mode::build || (!node.IsSequence() && !node.IsMap())) return convert_node(node);
    const std::size_t entry_depth = path_.size();
    if (const Checked* seen = checked_.find(node);
        seen != nullptr && nodes_ + seen->nodes <= kMaxYamlNodes && entry_depth + seen->depth < kMaxYamlDepth) {
      nodes_ += seen->nodes;
      deepest_ = std::max(deepest_, entry_depth + seen->depth);
      return Json(nullptr);
    }
    const std::size_t nodes_before = nodes_;
    const std::size_t deepest_outside = std::exchange(deepest_, entry_depth);
    Result<Json> value = convert_node(node);
    if (value) checked_.put(node, Checked{nodes_ - nodes_before, deepest_ - entry_depth});
    deepest_ = std::max(deepest_, deepest_outside);
    return value;
  }

 private:
  // A collection read without error: the nodes it visited and how far below
  // it the deepest of them stood.
  struct Checked {
    std::size_t nodes;
    std::size_t depth;
  };

  Result<Json> convert_node(const YAML::Node& node) {
    deepest_ = std::max(deepest_, path_.size());
    if (++nodes_ > kMaxYamlNodes) {
      return Error(at(node.Mark(), "more than " + std::to_string(kMaxYamlNodes) + " nodes once aliases are expanded"));
    }
    if (path_.size() >= kMaxYamlDepth) {
      return Error(at(node.Mark(), "nested deeper than " + std::to_string(kMaxYamlDepth) + " levels"));
    }
    for (const YAML::Node& open : path_) {
      if (open.is(node)) return Error(at(node.Mark(), "an alias refers to a node that contains it"));
    }
    switch (node.Type()) {
      case YAML::NodeType::Null:
      case YAML::NodeType::Undefined:
        return Json(nullptr);
      case YAML::NodeType::Scalar:
        return scalar(node);
      case YAML::NodeType::Sequence: {
        path_.push_back(node);
        Json array = Json::array();
        for (const YAML::Node& item : node) {
          WICK_ASSIGN(Json value, convert(item));
          array.push_back(std::move(value));
        }
        path_.pop_back();
        return array;
      }
      case YAML::NodeType::Map:
        return mapping(node);
    }
    return Json(nullptr);
  }

  // Both YAML 1.1 loaders merge in document order: a merged value replaces
  // the mapping's own one written before "<<", and one written after it
  // replaces the merged one.
  Result<Json> mapping(const YAML::Node& node) {
    path_.push_back(node);
    const bool top = path_.size() == 1;
    Json object = Json::object();
    std::set<std::string> own;
    bool merged = false;
    for (const auto& entry : node) {
      const YAML::Node& key = entry.first;
      if (is_merge_key(key, types_)) {
        if (types_ == YamlTypes::core) {
          return Error(at(key.Mark(), "a merge key (<<) is not read here; write the keys out"));
        }
        if (merged) return Error(at(key.Mark(), "duplicate key \"<<\""));
        merged = true;
        WICK_ASSIGN(std::optional<Json> members, merge_value(key, entry.second));
        if (members) {
          for (auto& [name, value] : members->items()) object[name] = std::move(value);
          continue;
        }
      }
      WICK_ASSIGN(std::string name, key_text(key));
      if (!own.insert(name).second) return Error(at(key.Mark(), "duplicate key " + wick::quoted(name)));
      if (top) top_key_ = name;
      const std::string outer = std::exchange(key_, name);
      WICK_ASSIGN(Json value, convert(entry.second));
      key_ = outer;
      object[name] = std::move(value);
    }
    path_.pop_back();
    return object;
  }

  // A null key ("~", "null", or none at all) is text for Vector, which
  // keeps it as written; the YAML 1.1 loaders give a null key, which no
  // configuration key can be.
  Result<std::string> key_text(const YAML::Node& key) {
    if (!key.IsScalar() && !key.IsNull()) return Error(at(key.Mark(), "a mapping key is not a scalar"));
    std::optional<std::string> null_text;
    if (key.IsNull()) {
      null_text = key.Mark().pos < 0 ? std::nullopt : null_text_at(text_, static_cast<std::size_t>(key.Mark().pos));
      if (types_ == YamlTypes::core) return null_text.value_or("");
      null_text = null_text.value_or("");
    } else if (types_ != YamlTypes::core && key.Tag() == "?" && plain_scalar(types_, key.Scalar()).value.is_null()) {
      null_text = key.Scalar();
    }
    if (null_text) {
      return Error(at(key.Mark(), "the key " + wick::quoted(*null_text) + " is null to " + loader_name(types_) +
                                      ", which takes no null key; write it in quotes"));
    }
    return with_escapes_as_utf8(key.Scalar());
  }

  // The mapping a merge key brings in: one mapping, or several of which an
  // earlier one wins over a later one. Nothing when Puppet's loader keeps
  // "<<" as a key of its own: it merges no alias of a list, no list holding
  // anything but mappings, and no scalar; the Beats' loader refuses those.
  Result<std::optional<Json>> merge_value(const YAML::Node& key, const YAML::Node& value) {
    const char* refusal = "the merge key << takes a mapping or a list of mappings";
    std::optional<YAML::Mark> unmerged;
    if (value.IsMap()) {
      WICK_ASSIGN(Json members, convert(value));
      return std::optional<Json>(std::move(members));
    }
    if (!value.IsSequence()) {
      unmerged = value.Mark();
    } else if (is_alias_after(value, key)) {
      unmerged = value.Mark();
    } else {
      for (const YAML::Node& item : value) {
        if (!item.IsMap()) {
          unmerged = item.Mark();
          break;
        }
      }
    }
    if (unmerged && types_ == YamlTypes::beats) {
      return Error(at(
          *unmerged,
          std::string(refusal) + (value.IsSequence() && is_alias_after(value, key) ? ", not an alias of a list" : "")));
    }
    if (unmerged) {
      note(key.Mark(),
           "<< is not merged: Puppet's loader keeps it as a key named \"<<\" when it holds no mapping "
           "or list of mappings; check it");
      return std::optional<Json>();
    }
    Json members = Json::object();
    for (const YAML::Node& item : value) {
      WICK_ASSIGN(Json mapping, convert(item));
      for (auto& [name, member] : mapping.items()) {
        if (!members.contains(name)) members[name] = std::move(member);
      }
    }
    return std::optional<Json>(std::move(members));
  }

  Result<Json> scalar(const YAML::Node& node) {
    const std::string& tag = node.Tag();
    // Almost every scalar is UTF-8 already: only the others are copied.
    std::string decoded;
    const std::string& scalar = node.Scalar();
    const std::string& text = is_valid_utf8(scalar) ? scalar : (decoded = with_escapes_as_utf8(scalar));
    // "!" marks a quoted or block scalar: always text.
    if (tag == "!" || tag == "tag:yaml.org,2002:str") {
      if (node.Mark().pos >= 0 && is_folded_keep_at(text_, static_cast<std::size_t>(node.Mark().pos))) {
        return mend_folded_keep(node, text);
      }
      return Json(text);
    }
    PlainScalar typed = plain_scalar(types_, text);
    switch (typed.kind) {
      case PlainScalar::Kind::refused:
        return Error(at(node.Mark(), key_.empty() ? typed.refusal : key_ + ": " + typed.refusal));
      case PlainScalar::Kind::unsure:
        note(node.Mark(), (key_.empty() ? text : key_ + ": " + text) + " is kept as text: " +
                              (typed.note.empty() ? "YAML 1.1 loaders read this form differently" : typed.note) +
                              "; check it");
        break;
      case PlainScalar::Kind::value:
        break;
    }
    return std::move(typed.value);
  }

  // The library loses one trailing line break of a folded block scalar with
  // keep chomping. Trailing line breaks are never folded, so the same block
  // read as literal ("|+") gives their true number.
  Result<Json> mend_folded_keep(const YAML::Node& node, const std::string& text) {
    if (!literal_scalars_) {
      literal_scalars_.emplace();
      std::string literal(text_);
      for (std::size_t at = literal.find('>'); at != std::string::npos; at = literal.find('>', at + 1)) {
        if (is_folded_keep_at(text_, at)) literal[at] = '|';
      }
      try {
        std::size_t budget = kMaxYamlNodes;
        collect_scalars(YAML::Load(literal), *literal_scalars_, budget, 0);
      } catch (const YAML::Exception&) {
        // A '>' inside some other scalar changed its meaning: no mending.
      }
    }
    auto literal = literal_scalars_->find(node.Mark().pos);
    if (literal == literal_scalars_->end()) return Json(text);
    return Json(trailing_breaks_mended(text, literal->second));
  }

  void note(const YAML::Mark& mark, const std::string& text) {
    if (notes_ == nullptr) return;
    YamlNote added{top_key_, at(mark, text)};
    for (const YamlNote& seen : *notes_) {
      if (seen.text == added.text) return;
    }
    notes_->push_back(std::move(added));
  }

  std::string_view text_;
  YamlTypes types_;
  std::vector<YamlNote>* notes_;
  Mode mode_;
  NodeTable<Checked> checked_;
  std::size_t deepest_ = 0;  // the deepest path below the collection being checked
  std::size_t nodes_ = 0;
  std::vector<YAML::Node> path_;
  std::string top_key_;
  std::string key_;  // the key whose value is being read
  std::optional<std::map<int, std::string>> literal_scalars_;
};

// Counts the documents of a stream up to the second, where the second one's
// first node stands, and how many nodes reading the first one visits once
// its aliases are expanded (a mapping's keys are not read as nodes), up to
// just past the bound; all without building any node.
class DocumentCounter final : public YAML::EventHandler {
 public:
  static constexpr std::size_t past_bound = kMaxYamlNodes + 1;

  std::size_t documents = 0;
  YAML::Mark second;
  std::size_t expanded_nodes = 0;

  void OnDocumentStart(const YAML::Mark&) override { ++documents; }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    node(mark);
    value(anchor, 1);
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    node(mark);
    value(YAML::NullAnchor, anchor < sizes_.size() ? sizes_[anchor] : past_bound);
  }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, const std::string&) override {
    node(mark);
    value(anchor, 1);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    node(mark);
    open(anchor, false);
  }
  void OnSequenceEnd() override { close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    node(mark);
    open(anchor, true);
  }
  void OnMapEnd() override { close(); }

 private:
  struct Open {
    std::size_t nodes;
    YAML::anchor_t anchor;
    bool mapping;
    bool at_key;
  };

  void node(const YAML::Mark& mark) {
    if (documents == 2 && !seen_second_) {
      second = mark;
      seen_second_ = true;
    }
  }

  void open(YAML::anchor_t anchor, bool mapping) {
    if (documents == 1) open_.push_back(Open{1, anchor, mapping, true});
  }

  void close() {
    if (documents != 1 || open_.empty()) return;
    const Open done = open_.back();
    open_.pop_back();
    value(done.anchor, done.nodes);
  }

  // A node read, its aliases expanded: its anchor stands for that many
  // nodes from now on. An alias of a collection still open (one of itself)
  // finds no size yet, and expands without end.
  void value(YAML::anchor_t anchor, std::size_t nodes) {
    if (documents != 1) return;
    if (anchor != YAML::NullAnchor) {
      if (sizes_.size() <= anchor) sizes_.resize(anchor + 1, past_bound);
      sizes_[anchor] = nodes;
    }
    if (open_.empty()) {
      expanded_nodes = nodes;
      return;
    }
    Open& parent = open_.back();
    const bool key = parent.mapping && std::exchange(parent.at_key, !parent.at_key);
    if (!key) parent.nodes = std::min(past_bound, parent.nodes + nodes);
  }

  bool seen_second_ = false;
  std::vector<Open> open_;
  std::vector<std::size_t> sizes_;  // by anchor
};

// yaml-cpp's LoadAll never ends on some malformed streams (a lone ","): its
// parser reports one empty document after another, each one allocated. The
// bare parser, stopped at the second document, tells the several-document
// case apart first, so LoadAll only ever sees a stream of at most one.
DocumentCounter count_documents(std::string_view text) {
  std::istringstream in{std::string(text)};
  YAML::Parser parser(in);
  DocumentCounter counter;
  while (counter.documents < 2 && parser.HandleNextDocument(counter)) {
  }
  return counter;
}

// The YAML library refuses two things YAML allows: a character beyond the
// Basic Multilingual Plane written as a surrogate pair of \u escapes in a
// double-quoted scalar, and an implicit key of at most 1024 characters that
// takes more than 1024 bytes. Each is mended where the library stopped, and
// the text read again.
constexpr int kMaxMends = 64;

std::optional<unsigned> surrogate_escape(std::string_view text, std::size_t at, bool high) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned code = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    int digit = hex_digit_value(text[i]);
    if (digit < 0) return std::nullopt;
    code = code * 16 + static_cast<unsigned>(digit);
  }
  if (high ? (code < 0xD800 || code > 0xDBFF) : (code < 0xDC00 || code > 0xDFFF)) return std::nullopt;
  return code;
}

// `pos` follows the high half of a pair, inside a double-quoted scalar: every
// pair from there to the scalar's closing quote becomes one \U escape.
std::optional<std::string> mend_surrogate_pairs(std::string_view text, std::size_t pos) {
  if (pos < 6 || !surrogate_escape(text, pos - 6, true) || !surrogate_escape(text, pos, false)) return std::nullopt;
  std::string out(text.substr(0, pos - 6));
  std::size_t i = pos - 6;
  while (i < text.size() && text[i] != '"') {
    if (text[i] != '\\') {
      out.push_back(text[i++]);
      continue;
    }
    auto high = surrogate_escape(text, i, true);
    auto low = high ? surrogate_escape(text, i + 6, false) : std::nullopt;
    if (high && low) {
      char buffer[11];
      std::snprintf(buffer, sizeof buffer, "\\U%08X", 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00));
      out += buffer;
      i += 12;
      continue;
    }
    out.append(text.substr(i, std::min<std::size_t>(2, text.size() - i)));
    i += 2;
  }
  if (i < text.size()) out.append(text.substr(i));
  return out;
}

// `colon` ends a block mapping's key that the library found too long: the
// key is written again as an explicit one ("? key" and ": value" below it)
// when it is at most 1024 characters.
std::optional<std::string> mend_long_key(std::string_view text, std::size_t colon) {
  constexpr std::size_t kMaxKeyCharacters = 1024;
  if (colon >= text.size() || text[colon] != ':') return std::nullopt;
  std::size_t line_start = text.rfind('\n', colon);
  line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
  std::size_t key_start = line_start;
  while (key_start < colon) {
    if (text[key_start] == ' ') {
      ++key_start;
    } else if (text[key_start] == '-' && key_start + 1 < colon && text[key_start + 1] == ' ') {
      key_start += 2;
    } else {
      break;
    }
  }
  std::string_view key = text.substr(key_start, colon - key_start);
  if (key.size() <= kMaxKeyCharacters || char_count(key) > kMaxKeyCharacters) return std::nullopt;
  if (key.front() == '?' || key.front() == '{' || key.front() == '[' || key.find('\n') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string out(text.substr(0, key_start));
  out += "? ";
  out += key;
  out += "\n" + std::string(key_start - line_start, ' ') + ":";
  out.append(text.substr(colon + 1));
  return out;
}

struct Loaded {
  std::string text;  // as read, after any mending
  std::vector<YAML::Node> documents;
  std::size_t expanded_nodes = 0;  // of the first document (DocumentCounter)
};

Result<Loaded> load(std::string_view original) {
  Loaded loaded{std::string(original), {}};
  for (int mends = 0;; ++mends) {
    try {
      const DocumentCounter counted = count_documents(loaded.text);
      if (counted.documents > 1) return Error(at(counted.second, "several documents; one is expected"));
      loaded.expanded_nodes = counted.expanded_nodes;
      loaded.documents = YAML::LoadAll(loaded.text);
      return loaded;
    } catch (const YAML::Exception& e) {
      std::optional<std::string> mended;
      if (mends < kMaxMends && e.mark.pos >= 0) {
        auto pos = static_cast<std::size_t>(e.mark.pos);
        if (e.msg.starts_with("invalid unicode")) mended = mend_surrogate_pairs(loaded.text, pos);
        if (e.msg == "illegal map value") mended = mend_long_key(loaded.text, pos);
      }
      if (!mended) return Error(at(e.mark, e.msg));
      loaded.text = std::move(*mended);
    }
  }
}

}  // namespace

Result<Json> read_yaml(std::string_view text, YamlTypes types, std::vector<YamlNote>* notes) {
  if (!is_valid_utf8(text)) return Error("not valid UTF-8");
  // The library reads a NUL as the start of an escape; YAML allows none.
  if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    return Error("line " + std::to_string(line) + ": a NUL character, which YAML allows nowhere");
  }
  WICK_ASSIGN(Loaded loaded, load(text));
  if (loaded.documents.empty()) return Json(nullptr);
  const YAML::Node& document = loaded.documents[0];
  try {
    // A document whose aliases expand past the bound is refused, but only
    // after a million nodes built and thrown away; a check that builds
    // nothing finds the same error in time that grows with the text.
    if (loaded.expanded_nodes > kMaxYamlNodes) {
      Result<Json> checked = Converter(loaded.text, types, nullptr, Converter::Mode::checking).convert(document);
      if (!checked) return std::move(checked).error();
    }
    return Converter(loaded.text, types, notes).convert(document);
  } catch (const YAML::Exception& e) {
    return Error(at(e.mark, e.msg));
  }
}

}  // namespace wick
