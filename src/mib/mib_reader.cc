#include "mib/mib_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <unordered_map>

#include <unicode/uchar.h>

#include "core/one_of.h"
#include "core/text.h"
#include "mib/mib_oid.h"
#include "mib/mib_token.h"

namespace wick {
namespace {

constexpr std::array<std::string_view, 9> kOneWordMacros = {
    "OBJECT-TYPE",  "MODULE-IDENTITY",    "OBJECT-IDENTITY",   "NOTIFICATION-TYPE",  "TRAP-TYPE",
    "OBJECT-GROUP", "NOTIFICATION-GROUP", "MODULE-COMPLIANCE", "AGENT-CAPABILITIES",
};

constexpr std::array<std::string_view, 21> kClauseKeywords = {
    "SYNTAX",    "ACCESS",       "MAX-ACCESS",   "MIN-ACCESS",   "STATUS",     "DEFVAL",       "DESCRIPTION",
    "UNITS",     "INDEX",        "AUGMENTS",     "REFERENCE",    "ENTERPRISE", "DISPLAY-HINT", "OBJECTS",
    "VARIABLES", "LAST-UPDATED", "ORGANIZATION", "CONTACT-INFO", "REVISION",   "MODULE",       "NOTIFICATIONS",
};

// The clause keywords by first letter (at most three share one), so that a
// word is compared with at most three of them.
constexpr auto kClauseKeywordsByLetter = [] {
  std::array<std::array<signed char, 4>, 26> table{};
  for (auto& letter : table) letter.fill(-1);
  for (std::size_t k = 0; k < kClauseKeywords.size(); ++k) {
    auto& letter = table[static_cast<std::size_t>(kClauseKeywords[k][0] - 'A')];
    std::size_t free = 0;
    while (letter[free] >= 0) ++free;
    letter[free] = static_cast<signed char>(k);
  }
  return table;
}();

// The position of a word in kClauseKeywords, or -1.
int clause_keyword(std::string_view word) {
  if (word.empty() || word[0] < 'A' || word[0] > 'Z') return -1;
  for (const signed char k : kClauseKeywordsByLetter[static_cast<std::size_t>(word[0] - 'A')]) {
    if (k < 0) break;
    if (kClauseKeywords[static_cast<std::size_t>(k)] == word) return k;
  }
  return -1;
}

constexpr int keyword_position(std::string_view keyword) {
  for (std::size_t k = 0; k < kClauseKeywords.size(); ++k) {
    if (kClauseKeywords[k] == keyword) return static_cast<int>(k);
  }
  return -1;
}

constexpr int kSyntax = keyword_position("SYNTAX");
constexpr int kAccess = keyword_position("ACCESS");
constexpr int kMaxAccess = keyword_position("MAX-ACCESS");
constexpr int kUnits = keyword_position("UNITS");
constexpr int kDescription = keyword_position("DESCRIPTION");
constexpr int kIndex = keyword_position("INDEX");
constexpr int kAugments = keyword_position("AUGMENTS");

bool is_word(std::span<const MibToken> tokens, std::size_t i) {
  return i < tokens.size() && tokens[i].kind() == MibTokenKind::word;
}

bool is_punct(std::span<const MibToken> tokens, std::size_t i, std::string_view text) {
  return i < tokens.size() && tokens[i].is_punct(text);
}

// A non-empty run of ASCII digits that fits in 32 bits.
std::optional<std::uint32_t> u32_digits(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_digit(c); })) {
    return std::nullopt;
  }
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_digit(c); });
}

// The names of an IMPORTS list (the tokens between IMPORTS and ";"), each
// with the module named after the FROM that follows it. A braced value after
// a module name is passed over; names without a FROM after them are dropped.
// Only names that can stand for a definition (a lower-case first letter)
// are kept.
void read_imports(std::span<const MibToken> list, std::string_view module, std::vector<MibImport>& imports) {
  std::size_t pending = imports.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const MibToken& t = list[i];
    if (t.is_word("FROM")) {
      if (!is_word(list, i + 1)) continue;
      ++i;
      for (std::size_t k = pending; k < imports.size(); ++k) imports[k].from = list[i].text();
      pending = imports.size();
    } else if (t.is_punct("{")) {
      while (i + 1 < list.size() && !list[i + 1].is_punct("}")) ++i;
    } else if (t.kind() == MibTokenKind::word && !t.text().empty() && is_ascii_lower(t.text()[0])) {
      imports.push_back({module, t.text(), {}});
    }
  }
  imports.resize(pending);
}

std::string fold_white_space(std::string_view text);
MibObjectKind kind_of(std::string_view macro, const std::optional<std::string_view>& syntax,
                      bool has_index_or_augments);

// The object of a definition, but for its OID and for the kinds that depend
// on other definitions (a column, a row's index from AUGMENTS). The SYNTAX
// text goes into `texts`.
void read_object(std::string_view module, std::string_view name, std::string_view macro, MibClauses clauses,
                 MibDescriptions descriptions, TextStore& texts, MibObject& o) {
  o.name = name;
  o.module = module;
  if (clauses.syntax) o.syntax = texts.keep(*clauses.syntax);
  o.access = clauses.access;
  o.units = clauses.units;
  if (clauses.description && descriptions == MibDescriptions::kKept) {
    o.description = fold_white_space(*clauses.description);
  }
  o.index = std::move(clauses.index);
  o.kind = kind_of(macro, o.syntax, !o.index.empty() || clauses.augments.has_value());
}

// The tokens of a source, read only as far as the reader looks, in a buffer
// reused from source to source. What the reader has passed is dropped, so
// the buffer holds about one definition instead of a whole module.
class TokenWindow {
 public:
  TokenWindow(std::string_view text, std::vector<MibToken>& buffer) : text_(text), tokens_(buffer) { tokens_.clear(); }

  // Whether the source has a token at `i`; it is read when it has not been.
  // Reading may move the tokens: references to them do not last past it.
  bool has(std::size_t i) {
    while (i >= tokens_.size() && at_ < text_.size()) at_ = tokenize_mib_step(text_, at_, tokens_);
    return i < tokens_.size();
  }
  bool word_at(std::size_t i) { return has(i) && tokens_[i].kind() == MibTokenKind::word; }
  bool punct_at(std::size_t i, std::string_view text) { return has(i) && tokens_[i].is_punct(text); }
  // A token read before.
  const MibToken& operator[](std::size_t i) const { return tokens_[i]; }
  // The tokens [from, to), read before.
  std::span<const MibToken> span(std::size_t from, std::size_t to) const {
    return std::span<const MibToken>(tokens_).subspan(from, to - from);
  }
  // Forgets the tokens before `i`: positions count from there on.
  void drop_before(std::size_t i) {
    tokens_.erase(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(std::min(i, tokens_.size())));
  }

 private:
  std::string_view text_;
  std::vector<MibToken>& tokens_;
  std::size_t at_ = 0;
};

// Phase 1 over one source: appends definitions, with the object of each,
// imports and module names. `tokens` is the reused buffer of the source's
// tokens. The objects are made as the definitions are read, so that no
// definition holds their texts until they are made.
void read_source(const MibSourceView& source, MibDescriptions descriptions, std::vector<MibToken>& tokens,
                 std::vector<MibDefinition>& definitions, std::vector<std::uint32_t>& sub_ids, TextStore& texts,
                 std::vector<MibObject>& objects, std::vector<MibImport>& imports, std::vector<std::string>& modules) {
  std::vector<std::uint32_t> own_sub_ids;
  std::optional<std::string_view> parent;
  TokenWindow w(source.text, tokens);
  std::string_view module = source.label;
  std::size_t p = 0;
  while (w.has(p)) {
    w.drop_before(p);
    p = 0;
    if (w.word_at(p) && w.word_at(p + 1) && w[p + 1].text() == "DEFINITIONS") {
      module = w[p].text();
      modules.emplace_back(module);
    }
    if (w[p].is_word("IMPORTS")) {
      std::size_t q = p + 1;
      while (w.has(q) && !w[q].is_punct(";")) ++q;
      if (!w.has(q)) return;
      read_imports(w.span(p + 1, q), module, imports);
      p = q + 1;
      continue;
    }
    // A copy: reading further may move the tokens.
    const MibToken t = w[p];
    const bool lower_start = t.kind() == MibTokenKind::word && !t.text().empty() && is_ascii_lower(t.text()[0]);
    std::string_view macro;
    std::size_t body_start = 0;
    if (lower_start && w.word_at(p + 1) && one_of(kOneWordMacros, w[p + 1].text())) {
      macro = w[p + 1].text();
      body_start = p + 2;
    } else if (lower_start && w.has(p + 3) && w[p + 1].is_word("OBJECT") && w[p + 2].is_word("IDENTIFIER") &&
               w[p + 3].is_punct("::=")) {
      macro = "OBJECT IDENTIFIER";
      body_start = p + 3;
    } else {
      ++p;
      continue;
    }
    std::size_t assign = body_start;
    while (w.has(assign) && !w[assign].is_punct("::=")) ++assign;
    if (!w.has(assign)) return;
    const std::size_t after = assign + 1;
    if (!w.punct_at(after, "{")) {
      p = after;
      continue;
    }
    std::size_t close = after + 1;
    while (w.has(close) && !w[close].is_punct("}")) ++close;

    MibDefinition& d = definitions.emplace_back();
    d.module = module;
    d.name = t.text();
    MibClauses clauses = read_mib_clauses(w.span(body_start, assign));
    if (clauses.augments) d.augments = *clauses.augments;
    read_object(module, t.text(), macro, std::move(clauses), descriptions, texts, objects.emplace_back());
    read_oid_value(w.span(after + 1, close), parent, own_sub_ids);
    if (parent) d.parent = *parent;
    d.sub_ids_begin = static_cast<std::uint32_t>(sub_ids.size());
    sub_ids.insert(sub_ids.end(), own_sub_ids.begin(), own_sub_ids.end());
    d.sub_ids_end = static_cast<std::uint32_t>(sub_ids.size());
    p = close + 1;
  }
}

// The word tokens of a clause but IMPLIED.
template <class Visit>
void visit_clause_words(std::span<const MibToken> clause, Visit visit) {
  for (const MibToken& t : clause) {
    if (t.kind() == MibTokenKind::word && t.text() != "IMPLIED" && !visit(t.text())) return;
  }
}

// The text of a clause's first token when it is of `kind`.
std::optional<std::string_view> first_token_of(std::optional<std::span<const MibToken>> clause, MibTokenKind kind) {
  if (!clause || clause->empty() || clause->front().kind() != kind) return std::nullopt;
  return clause->front().text();
}

// A clause keyword in a body: where it stands and the bracket depth there.
struct KeywordMark {
  std::size_t position;
  long depth;
};

// Whether the character at `at` is White_Space; `length` gets its length in
// bytes. ASCII White_Space is tab to carriage return and the blank.
bool white_space_at(std::string_view text, std::size_t at, std::size_t& length) {
  const UChar32 c = mib_code_point_at(text, at, length);
  if (c < 0x80) return c >= 0 && is_ascii_space(static_cast<char>(c));
  return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

constexpr std::uint64_t kBlanks = 0x2020202020202020u;

// The eight bytes at `in`, when that many are left before `end`.
std::optional<std::uint64_t> block_at(const char* in, const char* end) {
  if (end - in < 8) return std::nullopt;
  std::uint64_t block;
  std::memcpy(&block, in, sizeof block);
  return block;
}

// Eight bytes of words with single blanks between them: no byte outside
// the printable ASCII range (or the blank), no two blanks side by side, and
// no blank first. Returns the blank mask of the block (0x80 in each byte
// that is a blank), or nullopt when the block is not of that form.
std::optional<std::uint64_t> plain_words(std::uint64_t block) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  constexpr std::uint64_t kLow = 0x7f7f7f7f7f7f7f7fu;
  const std::uint64_t below_blank = (block - kOnes * ' ') & ~block & kHigh;
  const std::uint64_t diff = block ^ (kOnes * ' ');
  const std::uint64_t blanks = ~(((diff & kLow) + kLow) | diff) & kHigh;
  if (((block & kHigh) | below_blank | (blanks & (blanks >> 8)) | (blanks & 0x80)) != 0) return std::nullopt;
  return blanks;
}

// Splits at runs of White_Space and joins the pieces with single blanks.
// One pass copies the kept bytes into a buffer reused across calls, so the
// text returned is allocated once, at its size. Descriptions are ASCII words
// with single blanks, mostly, and indentation: runs of eight bytes that need
// no change go whole, and a run of ASCII white space is passed in one loop.
std::string fold_white_space(std::string_view text) {
  thread_local std::string folded;
  folded.resize(text.size());
  char* const begin = folded.data();
  char* out = begin;
  const char* in = text.data();
  const char* const end = in + text.size();
  unsigned pending_space = 0;
  while (in < end) {
    if constexpr (std::endian::native == std::endian::little) {
      const auto block = block_at(in, end);
      if (const auto blanks = block ? plain_words(*block) : std::nullopt) {
        // Every write stays within the text's length: a pending blank
        // stands for white space already passed.
        if (pending_space) *out++ = ' ';
        std::memcpy(out, in, 8);
        // A blank last (the high byte) waits for what follows, as any
        // white space does.
        pending_space = (*blanks >> 63) != 0 ? 1 : 0;
        out += 8 - pending_space;
        in += 8;
        continue;
      }
    }
    const auto b = static_cast<unsigned char>(*in);
    if (b < 0x80) {
      if (is_ascii_space(static_cast<char>(b))) {
        do {
          ++in;
          // Indentation: eight blanks at a time.
          while (block_at(in, end) == kBlanks) in += 8;
        } while (in < end && is_ascii_space(*in));
        pending_space = out != begin ? 1 : 0;
        continue;
      }
      if (pending_space) *out++ = ' ';
      pending_space = 0;
      *out++ = *in++;
      continue;
    }
    std::size_t length = 0;
    if (white_space_at(text, static_cast<std::size_t>(in - text.data()), length)) {
      pending_space = out != begin ? 1 : 0;
      in += length;
      continue;
    }
    if (pending_space) *out++ = ' ';
    pending_space = 0;
    for (const char* character_end = in + length; in < character_end;) *out++ = *in++;
  }
  return std::string(begin, out);
}

MibObjectKind kind_of(std::string_view macro, const std::optional<std::string_view>& syntax,
                      bool has_index_or_augments) {
  if (macro == "OBJECT-TYPE") {
    if (syntax && syntax->starts_with("SEQUENCE OF")) return MibObjectKind::table;
    return has_index_or_augments ? MibObjectKind::row : MibObjectKind::scalar;
  }
  if (macro == "NOTIFICATION-TYPE" || macro == "TRAP-TYPE") return MibObjectKind::notification;
  if (macro == "OBJECT-GROUP" || macro == "NOTIFICATION-GROUP" || macro == "MODULE-COMPLIANCE" ||
      macro == "AGENT-CAPABILITIES") {
    return MibObjectKind::conformance;
  }
  return MibObjectKind::node;
}

// Sorts positions, then moves each object once to its place, following
// the cycles of the permutation: sorting the objects themselves would move
// them at every step, and a sorted copy would hold them twice.
void sort_in_place(std::vector<MibObject>& objects) {
  std::vector<std::uint32_t> order(objects.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return compare_mib_objects(objects[a], objects[b]); });
  // order[k] is the object that belongs at k; a settled place points at
  // itself.
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    if (order[k] == k) continue;
    MibObject held = std::move(objects[k]);
    std::uint32_t at = k;
    while (order[at] != k) {
      const std::uint32_t from = order[at];
      objects[at] = std::move(objects[from]);
      order[at] = at;
      at = from;
    }
    objects[at] = std::move(held);
    order[at] = at;
  }
}

// The "::=" in the texts, comments and strings included: at least the
// number of definitions.
std::size_t assignment_count(std::span<const MibSourceView> sources) {
  constexpr std::string_view kAssign = "::=";
  std::size_t count = 0;
  for (const MibSourceView& source : sources) {
    for (std::size_t at = source.text.find(kAssign); at != std::string_view::npos;
         at = source.text.find(kAssign, at + kAssign.size())) {
      ++count;
    }
  }
  return count;
}

}  // namespace

void read_oid_value(std::span<const MibToken> value, std::optional<std::string_view>& parent,
                    std::vector<std::uint32_t>& sub_ids) {
  parent.reset();
  sub_ids.clear();
  std::size_t i = 0;
  while (i < value.size()) {
    const MibToken& t = value[i];
    if (t.kind() != MibTokenKind::word) {
      ++i;
    } else if (all_digits(t.text())) {
      sub_ids.push_back(u32_digits(t.text()).value_or(0));
      ++i;
    } else if (is_punct(value, i + 1, "(")) {
      std::optional<std::uint32_t> number;
      if (i + 2 < value.size() && value[i + 2].kind() == MibTokenKind::word) number = u32_digits(value[i + 2].text());
      if (number) {
        if (i == 0 && is_mib_root_name(t.text())) {
          parent.emplace(t.text());
        } else {
          sub_ids.push_back(*number);
        }
      }
      i += 4;
    } else {
      if (i == 0) parent.emplace(t.text());
      ++i;
    }
  }
}

// One pass notes every clause keyword with the bracket depth before it. A
// clause keyword ends the clause that starts after keyword K when it stands
// past the clause's first token at K's depth: the depth counted from the
// clause's start is the difference of the two.
MibClauses read_mib_clauses(std::span<const MibToken> body) {
  thread_local std::vector<KeywordMark> marks;
  marks.clear();
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::array<std::size_t, kClauseKeywords.size()> first_mark;
  first_mark.fill(kNone);
  long depth = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const MibToken& t = body[i];
    if (t.kind() == MibTokenKind::punct) {
      const char c = t.text()[0];
      if (c == '(' || c == '{') {
        ++depth;
      } else if (c == ')' || c == '}') {
        --depth;
      }
    } else if (t.kind() == MibTokenKind::word) {
      const int k = clause_keyword(t.text());
      if (k < 0) continue;
      if (first_mark[static_cast<std::size_t>(k)] == kNone) first_mark[static_cast<std::size_t>(k)] = marks.size();
      marks.push_back({i, depth});
    }
  }
  const auto clause = [&](int keyword) -> std::optional<std::span<const MibToken>> {
    const std::size_t at = first_mark[static_cast<std::size_t>(keyword)];
    if (at == kNone) return std::nullopt;
    const std::size_t start = marks[at].position + 1;
    std::size_t end = body.size();
    for (std::size_t m = at + 1; m < marks.size(); ++m) {
      if (marks[m].position > start && marks[m].depth == marks[at].depth) {
        end = marks[m].position;
        break;
      }
    }
    return body.subspan(start, end - start);
  };

  MibClauses clauses;
  if (auto syntax = clause(kSyntax)) clauses.syntax = join_syntax_tokens(*syntax);
  clauses.access = first_token_of(clause(first_mark[kMaxAccess] != kNone ? kMaxAccess : kAccess), MibTokenKind::word);
  clauses.units = first_token_of(clause(kUnits), MibTokenKind::string);
  clauses.description = first_token_of(clause(kDescription), MibTokenKind::string);
  if (auto index = clause(kIndex)) {
    visit_clause_words(*index, [&](std::string_view word) {
      clauses.index.push_back(word);
      return true;
    });
  }
  if (auto augments = clause(kAugments)) {
    visit_clause_words(*augments, [&](std::string_view word) {
      clauses.augments = word;
      return false;
    });
  }
  return clauses;
}

std::string join_syntax_tokens(std::span<const MibToken> tokens) {
  std::string out;
  std::string quoted_piece;
  for (const MibToken& t : tokens) {
    std::string_view piece = t.text();
    if (t.kind() == MibTokenKind::string) {
      quoted_piece.assign("\"").append(t.text()).append("\"");
      piece = quoted_piece;
    }
    bool space = true;
    if (out.empty() || out.ends_with("(") || out.ends_with("..")) {
      space = false;
    } else if (piece == ".." || piece == ")" || piece == ",") {
      space = false;
    } else if (piece == "(") {
      const std::size_t last_space = out.rfind(' ');
      const std::string_view last =
          last_space == std::string::npos ? std::string_view(out) : std::string_view(out).substr(last_space + 1);
      if (!last.empty() && is_ascii_lower(last[0])) space = false;
    }
    if (space) out += ' ';
    out += piece;
  }
  return out;
}

MibParseResult parse_mib_modules(std::span<const MibSource> sources) {
  std::vector<MibSourceView> views;
  views.reserve(sources.size());
  for (const MibSource& source : sources) views.push_back({source.label, source.text});
  return parse_mib_modules(views);
}

MibParseResult parse_mib_modules(std::span<const MibSourceView> sources, MibDescriptions descriptions) {
  MibParseResult result;
  std::vector<MibDefinition> definitions;
  std::vector<MibObject>& objects = result.objects;
  // Each definition takes one "::=": room for all of them at once, so that
  // the lists are not copied as they grow. What is reserved and not used is
  // never touched.
  const std::size_t most = assignment_count(sources);
  definitions.reserve(most);
  objects.reserve(most);
  std::vector<std::uint32_t> sub_ids;
  std::vector<MibImport> imports;
  {
    std::vector<MibToken> tokens;
    for (const MibSourceView& source : sources) {
      read_source(source, descriptions, tokens, definitions, sub_ids, result.texts, objects, imports, result.modules);
    }
  }

  std::unordered_map<std::string_view, std::string_view> augments_map;
  // The definition of each object, for the final pass.
  std::vector<std::uint32_t> definition_of_object;
  definition_of_object.reserve(definitions.size());
  // Every definition is resolved before any object moves: the resolver
  // writes each OID text into its object, where the objects of other
  // definitions of the name copy it from. The objects of unresolved
  // definitions go; the others move down over them, in order.
  MibOidResolver resolver(definitions, sub_ids, imports, objects, result.texts);
  for (std::size_t i = 0; i < definitions.size(); ++i) (void)resolver.has_oid(i);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const MibDefinition& d = definitions[i];
    if (!resolver.has_oid(i)) {
      result.unresolved.push_back({std::string(d.name), std::string(d.module), std::string(d.parent)});
      continue;
    }
    MibObject& o = objects[kept];
    if (kept != i) o = std::move(objects[i]);
    ++kept;
    // The own definition of the name is the last of its module, at i or
    // after it: its object has not moved yet.
    if (const std::size_t own = resolver.own_definition(i); own != i) o.oid = objects[own].oid;
    if (!d.augments.empty()) augments_map[d.name] = d.augments;
    definition_of_object.push_back(static_cast<std::uint32_t>(i));
  }
  objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(kept), objects.end());

  std::unordered_map<std::string_view, std::vector<std::string_view>> row_index_map;
  for (const MibObject& o : objects) {
    if (o.kind == MibObjectKind::row) row_index_map[o.name] = o.index;
  }
  for (const auto& [name, target] : augments_map) {
    auto found = row_index_map.find(target);
    std::vector<std::string_view> list = found == row_index_map.end() ? std::vector<std::string_view>{} : found->second;
    row_index_map[name] = std::move(list);
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    MibObject& o = objects[i];
    const std::string_view parent = definitions[definition_of_object[i]].parent;
    if (o.kind == MibObjectKind::scalar && !parent.empty() && row_index_map.contains(parent)) {
      o.kind = MibObjectKind::column;
    } else if (o.kind == MibObjectKind::row) {
      o.index = row_index_map[o.name];
    }
  }
  row_index_map.clear();  // its memory serves the sort
  sort_in_place(objects);
  return result;
}

}  // namespace wick
