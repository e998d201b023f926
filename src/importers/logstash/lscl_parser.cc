/*
 * Turns configuration text into a PipelineConfig by recursive descent with backtracking: sections
 * hold statement bodies, bodies hold branches and plugin blocks, and values can hold plugins,
 * arrays and hashes again. The rules share one cursor, position_, and a failed attempt puts it
 * back to a saved offset before another alternative runs. Failed terminals also feed one shared
 * record of expected texts, abandoned alternatives included, so which alternatives are tried
 * shapes the error message. Conditions leave by two routes: their source text goes into the tree,
 * their parsed form into conditions_ under the same offset.
 */
#include "importers/logstash/lscl_parser.h"

#include <array>
#include <utility>

#include "core/text.h"

namespace wick {

namespace {

// Expected texts other than quoted literals. Every backslash in them is a
// backslash character of the text.
constexpr std::string_view kWhitespaceClass = "[ \\t\\r\\n]";
constexpr std::string_view kCommentStart = "\"#\"";
constexpr std::string_view kLineFeedClass = "[\\n]";
constexpr std::string_view kNameClass = "[A-Za-z0-9_-]";
constexpr std::string_view kBarewordFirstClass = "[A-Za-z_]";
constexpr std::string_view kBarewordRestClass = "[A-Za-z0-9_]";
constexpr std::string_view kDigitClass = "[0-9]";
// The quoting is part of the recorded text and decides its place in the byte-ordered set: this
// entry starts with a single quote, so it sorts after the entries that start with a double quote.
constexpr std::string_view kDoubleQuote = "'\"'";
constexpr std::string_view kSingleQuote = "\"'\"";
constexpr std::string_view kRegexpEnd = "'/'";
constexpr std::string_view kSelectorClass = "[^\\]\\[,]";
constexpr std::string_view kEndOfInput = "end of input";

constexpr GrammarLiteral kOpenBrace{"{", "\"{\""};
constexpr GrammarLiteral kCloseBrace{"}", "\"}\""};
constexpr GrammarLiteral kOpenBracket{"[", "\"[\""};
constexpr GrammarLiteral kCloseBracket{"]", "\"]\""};
constexpr GrammarLiteral kOpenParen{"(", "\"(\""};
constexpr GrammarLiteral kCloseParen{")", "\")\""};
constexpr GrammarLiteral kComma{",", "\",\""};
constexpr GrammarLiteral kSlash{"/", "\"/\""};
constexpr GrammarLiteral kBang{"!", "\"!\""};
constexpr GrammarLiteral kArrow{"=>", "\"=>\""};
constexpr GrammarLiteral kMinus{"-", "\"-\""};
constexpr GrammarLiteral kIf{"if", "\"if\""};
constexpr GrammarLiteral kElse{"else", "\"else\""};
constexpr GrammarLiteral kIn{"in", "\"in\""};
// The trailing space belongs to the literal, so "not" followed by a tab does not match. Further
// blanks after that one space are skipped by parse_expression.
constexpr GrammarLiteral kNot{"not ", "\"not \""};

struct SectionLiteral {
  GrammarLiteral literal;
  SectionKind kind;
};
constexpr std::array<SectionLiteral, 3> kSectionLiterals{{
    {{"input", "\"input\""}, SectionKind::input},
    {{"filter", "\"filter\""}, SectionKind::filter},
    {{"output", "\"output\""}, SectionKind::output},
}};

constexpr std::array<GrammarLiteral, 4> kBooleanOperators{{
    {"and", "\"and\""},
    {"or", "\"or\""},
    {"xor", "\"xor\""},
    {"nand", "\"nand\""},
}};

// The two-byte operators must come before their one-byte prefixes. With "<" first, "[a] <= 1"
// would match "<" and leave "= 1", which is no operand, and parse_expression does not go on to
// another operator once one has matched.
constexpr std::array<GrammarLiteral, 6> kComparisonOperators{{
    {"==", "\"==\""},
    {"!=", "\"!=\""},
    {"<=", "\"<=\""},
    {">=", "\">=\""},
    {"<", "\"<\""},
    {">", "\">\""},
}};

constexpr std::array<GrammarLiteral, 2> kMatchOperators{{
    {"=~", "\"=~\""},
    {"!~", "\"!~\""},
}};

// The classes of peek()'s bytes; its -1 past the end is in none of them.
bool is_whitespace(int c) { return is_blank_or_line_end(static_cast<char>(c)); }
bool is_name_byte(int c) { return is_ascii_alnum(c) || c == '_' || c == '-'; }
bool is_bareword_first(int c) { return is_ascii_letter(c) || c == '_'; }
bool is_bareword_rest(int c) { return is_ascii_alnum(c) || c == '_'; }
// The test for c >= 0 keeps the end of the text out. Without it -1 would pass the three
// comparisons, and the loop in parse_selector_element would not stop there.
bool is_selector_byte(int c) { return c >= 0 && c != ']' && c != '[' && c != ','; }

}  // namespace

// Counts one open construct (a plugin block, array, hash, if clause, else
// body, parenthesised condition or method call, opened at `at`) for as long as it
// lives. Past the bound it stops the whole parse; every rule then fails at
// once.
class PipelineParser::NestingGuard {
 public:
  NestingGuard(PipelineParser& parser, std::size_t at) : parser_(parser) {
    ++parser_.depth_;
    // With a bound of 100 the 101st open construct trips this. The stopped() test keeps the offset
    // of the first overflow if another guard is made while the rules unwind.
    if (parser_.depth_ > kMaxConfigNesting && !parser_.stopped()) parser_.nesting_overflow_ = at;
  }
  // Runs on every way out of a rule, failed alternatives included, so depth_ counts what is open
  // now and not what has been tried.
  ~NestingGuard() { --parser_.depth_; }
  // A copy would run the destructor a second time for one increment and leave depth_ too low, so
  // copying is ruled out.
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  PipelineParser& parser_;
};

int PipelineParser::peek(std::size_t offset) const {
  std::size_t at = position_ + offset;
  if (at >= text_.size()) return -1;
  // The cast to unsigned char keeps bytes from 0x80 up positive. Byte 0xFF read through a signed
  // char would be -1 and look like the end of the text.
  return static_cast<unsigned char>(text_[at]);
}

// Positions behind the furthest one are ignored, an equal one adds to the set, and a later one
// empties the set first. The set stores views and not copies, so the characters behind
// expected_text must outlive the parser.
void PipelineParser::mark_expected(std::size_t at, std::string_view expected_text) {
  if (at < furthest_failure_) return;
  if (at > furthest_failure_) {
    furthest_failure_ = at;
    expected_.clear();
  }
  expected_.insert(expected_text);
}

// There is no word boundary check: "else" also matches the start of "else_x", and "in" the start
// of "input". Callers depend on the next required token failing and then restore the position
// themselves. Once the parse is stopped nothing is recorded here, so unwinding adds no expected
// texts.
bool PipelineParser::match_literal(const GrammarLiteral& literal) {
  if (stopped()) return false;
  if (text_.substr(position_).starts_with(literal.text)) {
    position_ += literal.text.size();
    return true;
  }
  mark_expected(position_, literal.expected);
  return false;
}

void PipelineParser::skip_whitespace() {
  while (is_whitespace(peek())) ++position_;
}

// One comment: optional whitespace, "#", the rest of the line and its end
// (CR LF, LF or the end of the text). A lone CR fails the comment.
bool PipelineParser::take_comment() {
  std::size_t start = position_;
  if (!is_whitespace(peek())) mark_expected(position_, kWhitespaceClass);
  skip_whitespace();
  if (peek() != '#') {
    mark_expected(position_, kCommentStart);
    // The blanks skipped above are handed back too, and skip_blank_and_comments then consumes them
    // as plain whitespace.
    position_ = start;
    return false;
  }
  ++position_;
  while (peek() != -1 && peek() != '\r' && peek() != '\n') ++position_;
  if (peek() == '\n') {
    ++position_;
  } else if (peek() == '\r') {
    if (peek(1) != '\n') {
      // Recorded at the offset of the carriage return itself, not one past it. For "input {} # c"
      // plus a lone CR that is offset 12, shown as column 13.
      mark_expected(position_, kLineFeedClass);
      position_ = start;
      return false;
    }
    position_ += 2;
  }
  return true;
}

// Alternates runs of comments with runs of whitespace until neither moves the position; each round
// that continues has consumed at least one byte, so the loop ends. The final round records the
// comment start and the whitespace class where it stops, which is why both show up in so many
// error lists.
void PipelineParser::skip_blank_and_comments() {
  if (stopped()) return;
  for (;;) {
    bool took_comment = false;
    while (take_comment()) took_comment = true;
    if (took_comment) continue;
    if (is_whitespace(peek())) {
      skip_whitespace();
      continue;
    }
    mark_expected(position_, kWhitespaceClass);
    return;
  }
}

std::optional<PipelineConfig> PipelineParser::parse_configuration() {
  PipelineConfig config;
  for (;;) {
    std::size_t start = position_;
    skip_blank_and_comments();
    std::optional<PipelineSection> section = parse_section();
    if (!section) {
      // Gives back the blanks before the missing section. The call after the loop reads them
      // again, so trailing comments are still consumed before the check for leftover text.
      position_ = start;
      break;
    }
    config.sections.push_back(std::move(*section));
  }
  skip_blank_and_comments();
  // The bound is tested before leftover text: a stopped parse usually has text left, and "end of
  // input" must not be recorded for it.
  if (stopped()) return std::nullopt;
  if (position_ < text_.size()) {
    // This record is dropped when some rule failed further on. In "input {} # c" plus a lone CR
    // the leftover starts at offset 9, but the comment failed at 12, so the error lists that
    // failure alone.
    mark_expected(position_, kEndOfInput);
    return std::nullopt;
  }
  return config;
}

std::optional<PipelineSection> PipelineParser::parse_section() {
  std::size_t start = position_;
  std::optional<SectionKind> kind;
  for (const SectionLiteral& section : kSectionLiterals) {
    if (match_literal(section.literal)) {
      kind = section.kind;
      break;
    }
  }
  if (!kind) return std::nullopt;
  skip_blank_and_comments();
  if (match_literal(kOpenBrace)) {
    skip_blank_and_comments();
    std::vector<PipelineStatement> body = parse_block_body();
    if (match_literal(kCloseBrace)) return PipelineSection{*kind, std::move(body)};
  }
  position_ = start;
  return std::nullopt;
}

// A branch is tried before a plugin because "if" is also a valid plugin name. A plugin called iffy
// still works: parse_branch matches "if", finds no condition in "fy {", returns to the start, and
// parse_plugin then reads the whole name. An empty body is a success, so the caller's closing
// brace decides whether the block is well formed.
std::vector<PipelineStatement> PipelineParser::parse_block_body() {
  std::vector<PipelineStatement> body;
  for (;;) {
    if (std::optional<ConditionalBranch> branch = parse_branch()) {
      body.push_back(PipelineStatement{std::move(*branch)});
    } else if (std::optional<PluginBlock> plugin = parse_plugin()) {
      body.push_back(PipelineStatement{std::move(*plugin)});
    } else {
      return body;
    }
    skip_blank_and_comments();
  }
}

std::optional<ConditionalBranch> PipelineParser::parse_branch() {
  std::optional<IfClause> first = parse_if_block(false);
  if (!first) return std::nullopt;
  ConditionalBranch branch;
  branch.clauses.push_back(std::move(*first));
  for (;;) {
    std::size_t before_blanks = position_;
    skip_blank_and_comments();
    std::optional<IfClause> clause = parse_if_block(true);
    if (!clause) {
      // The blanks go back so that the else attempt below starts from the end of the last clause.
      // An "else" without "if" ends up here as well, since parse_if_block restores the position
      // after consuming it.
      position_ = before_blanks;
      break;
    }
    branch.clauses.push_back(std::move(*clause));
  }
  std::size_t before_blanks = position_;
  skip_blank_and_comments();
  std::size_t else_start = position_;
  if (match_literal(kElse)) {
    skip_blank_and_comments();
    if (match_literal(kOpenBrace)) {
      // The if clauses are closed by now: an else body nests on its own.
      NestingGuard nesting(*this, else_start);
      skip_blank_and_comments();
      std::vector<PipelineStatement> body = parse_block_body();
      if (match_literal(kCloseBrace)) {
        branch.else_body = std::move(body);
        return branch;
      }
    }
  }
  // A failed else does not fail the branch. In "if [a] {} else_x {}" the branch ends after the
  // first "}", and parse_block_body reads else_x as the next plugin.
  position_ = before_blanks;
  return branch;
}

std::optional<IfClause> PipelineParser::parse_if_block(bool else_if) {
  std::size_t start = position_;
  if (else_if) {
    if (!match_literal(kElse)) return std::nullopt;
    // The blanks may be empty, so "elseif" is accepted as well as "else if".
    skip_blank_and_comments();
  }
  if (!match_literal(kIf)) {
    position_ = start;
    return std::nullopt;
  }
  // The guard ends with this call, so a chain of else-if clauses does not add up in depth. For an
  // else-if the offset reported on overflow is that of its "else".
  NestingGuard nesting(*this, start);
  skip_blank_and_comments();
  std::size_t condition_start = position_;
  std::optional<ParsedCondition> condition = parse_condition();
  if (condition) {
    // Taken before the blanks are skipped, so "if  [a] == 1  {" gives the text "[a] == 1".
    // Comments between two parts of the condition stay in the text.
    std::size_t condition_end = position_;
    skip_blank_and_comments();
    if (match_literal(kOpenBrace)) {
      skip_blank_and_comments();
      std::vector<PipelineStatement> body = parse_block_body();
      if (match_literal(kCloseBrace)) {
        // The key equals the offset placed in the IfClause, which lets a reader of the tree find
        // the parsed form. It is stored once the closing brace has matched; a clause that fails
        // before that leaves no entry of its own, while clauses completed inside its body keep
        // theirs.
        conditions_.insert_or_assign(condition_start, std::move(*condition));
        return IfClause{std::string(text_.substr(condition_start, condition_end - condition_start)), condition_start,
                        std::move(body)};
      }
    }
  }
  position_ = start;
  return std::nullopt;
}

std::optional<PluginBlock> PipelineParser::parse_plugin() {
  std::size_t start = position_;
  std::optional<Name> name = parse_name();
  if (!name) return std::nullopt;
  skip_blank_and_comments();
  if (match_literal(kOpenBrace)) {
    NestingGuard nesting(*this, start);
    skip_blank_and_comments();
    std::vector<PluginAttribute> attributes = parse_attributes();
    // Needed even though parse_attributes skips blanks itself: after its last attribute it returns
    // to the end of that value, so blanks and comments before "}" are still unread.
    skip_blank_and_comments();
    if (match_literal(kCloseBrace)) {
      return PluginBlock{std::move(name->text), std::move(attributes), start};
    }
  }
  position_ = start;
  return std::nullopt;
}

std::vector<PluginAttribute> PipelineParser::parse_attributes() {
  std::vector<PluginAttribute> attributes;
  std::optional<PluginAttribute> attribute = parse_attribute();
  while (attribute) {
    attributes.push_back(std::move(*attribute));
    // Attributes are separated by at least one whitespace byte: a comment
    // right after a value ends the list.
    std::size_t end = position_;
    if (!is_whitespace(peek())) {
      mark_expected(position_, kWhitespaceClass);
      break;
    }
    skip_whitespace();
    skip_blank_and_comments();
    attribute = parse_attribute();
    // Returns to just after the last value. For "a1 => 1  # c" and "}" on the next line that is
    // offset 7, before the blanks and the comment.
    if (!attribute) position_ = end;
  }
  return attributes;
}

std::optional<PluginAttribute> PipelineParser::parse_attribute() {
  std::size_t start = position_;
  std::optional<Name> name = parse_name();
  if (!name) return std::nullopt;
  skip_blank_and_comments();
  if (match_literal(kArrow)) {
    skip_blank_and_comments();
    if (std::optional<ConfigValue> value = parse_value()) {
      std::string text = std::move(name->text);
      // A quoted name has at least its two quotes here, because parse_string matched both ends, so
      // size() - 2 cannot wrap around. 'my key' becomes my key; plugin names skip this step and
      // keep their quotes.
      if (name->quoted) text = text.substr(1, text.size() - 2);
      return PluginAttribute{std::move(text), std::move(*value), start};
    }
  }
  position_ = start;
  return std::nullopt;
}

std::optional<PipelineParser::Name> PipelineParser::parse_name() {
  if (stopped()) return std::nullopt;
  std::size_t start = position_;
  while (is_name_byte(peek())) ++position_;
  if (position_ > start) return Name{std::string(text_.substr(start, position_ - start)), false};
  mark_expected(position_, kNameClass);
  // parse_string serves to move the position past the closing quote; its content is dropped and
  // the name is cut from the text with the quotes in place.
  if (!parse_string()) return std::nullopt;
  return Name{std::string(text_.substr(start, position_ - start)), true};
}

std::optional<ConfigValue> PipelineParser::parse_value() {
  // The plugin goes first because "json { ... }" starts with what is also a bareword; the other
  // order would take json as the whole value and leave the brace unread. A word without a brace
  // fails here after its trailing blanks, so an error for the one-letter value in "x => y }"
  // points at the brace, not at y.
  if (std::optional<PluginBlock> plugin = parse_plugin()) return ConfigValue{std::move(*plugin)};
  if (std::optional<std::string> word = parse_bareword()) {
    return ConfigValue{ConfigBareword{std::move(*word)}};
  }
  if (std::optional<QuotedString> string = parse_string()) return ConfigValue{std::move(*string)};
  if (std::optional<Number> number = parse_number()) {
    return ConfigValue{ConfigNumber{std::move(number->text)}};
  }
  if (std::optional<std::vector<ConfigValue>> items = parse_array()) {
    return ConfigValue{ConfigArray{std::move(*items)}};
  }
  if (std::optional<std::vector<HashEntry>> entries = parse_hash()) {
    return ConfigValue{ConfigHash{std::move(*entries)}};
  }
  return std::nullopt;
}

// "open", blanks, optionally an item followed by as many as possible of
// (blanks, separator when there is one, blanks, item), then blanks and
// "close". A repetition that fails part-way goes back to the end of the last
// item.
template <class Item, class ParseItem>
std::optional<std::vector<Item>> PipelineParser::parse_enclosed(const GrammarLiteral& open,
                                                                const GrammarLiteral* separator,
                                                                const GrammarLiteral& close, ParseItem parse_item) {
  std::size_t start = position_;
  if (!match_literal(open)) return std::nullopt;
  NestingGuard nesting(*this, start);
  skip_blank_and_comments();
  std::vector<Item> items;
  std::optional<Item> item = parse_item();
  while (item) {
    items.push_back(std::move(*item));
    std::size_t end = position_;
    skip_blank_and_comments();
    // Moving out of an optional leaves it engaged. Without this reset a missing separator would
    // keep the loop running and push the moved-from item again.
    item = std::nullopt;
    if (!separator || match_literal(*separator)) {
      if (separator) skip_blank_and_comments();
      item = parse_item();
    }
    // A separator without an item after it is given back too. In "[1 , 2 ,]" the position returns
    // to offset 6, the close is then compared with the second comma, and the array fails: trailing
    // separators are not accepted.
    if (!item) position_ = end;
  }
  skip_blank_and_comments();
  if (match_literal(close)) return items;
  position_ = start;
  return std::nullopt;
}

std::optional<std::vector<ConfigValue>> PipelineParser::parse_array() {
  return parse_enclosed<ConfigValue>(kOpenBracket, &kComma, kCloseBracket, [this] { return parse_value(); });
}

std::optional<std::vector<HashEntry>> PipelineParser::parse_hash() {
  // With no separator the blanks between entries may be empty, so "{ a1 => 1b2 => 2 }" reads as
  // two entries: the number ends at b, where the next key begins.
  return parse_enclosed<HashEntry>(kOpenBrace, nullptr, kCloseBrace, [this] { return parse_hash_entry(); });
}

// Unlike parse_value this does not try a plugin, so a one-letter unquoted key fails in
// parse_bareword. The three key forms start with different bytes, so at most one of them can
// match.
std::optional<HashEntry> PipelineParser::parse_hash_entry() {
  std::size_t start = position_;
  std::optional<HashKey> key;
  if (std::optional<Number> number = parse_number()) {
    key = ConfigNumber{std::move(number->text)};
  } else if (std::optional<std::string> word = parse_bareword()) {
    key = ConfigBareword{std::move(*word)};
  } else if (std::optional<QuotedString> string = parse_string()) {
    key = std::move(*string);
  } else {
    return std::nullopt;
  }
  skip_blank_and_comments();
  if (match_literal(kArrow)) {
    skip_blank_and_comments();
    if (std::optional<ConfigValue> value = parse_value()) {
      return HashEntry{std::move(*key), std::move(*value)};
    }
  }
  position_ = start;
  return std::nullopt;
}

std::optional<std::string> PipelineParser::parse_bareword() {
  if (stopped()) return std::nullopt;
  if (!is_bareword_first(peek())) {
    mark_expected(position_, kBarewordFirstClass);
    return std::nullopt;
  }
  if (!is_bareword_rest(peek(1))) {
    // A bareword has at least two bytes. The failure belongs to the second one, so it is recorded
    // one past the position although nothing has been consumed.
    mark_expected(position_ + 1, kBarewordRestClass);
    return std::nullopt;
  }
  std::size_t start = position_;
  position_ += 2;
  while (is_bareword_rest(peek())) ++position_;
  return std::string(text_.substr(start, position_ - start));
}

std::optional<PipelineParser::Number> PipelineParser::parse_number() {
  if (stopped()) return std::nullopt;
  std::size_t start = position_;
  // The result is ignored because the sign is optional, but a missing sign is still recorded as
  // expected. A "-" without digits is given back below.
  match_literal(kMinus);
  std::size_t digits = position_;
  while (is_ascii_digit(peek())) ++position_;
  if (position_ == digits) {
    mark_expected(position_, kDigitClass);
    position_ = start;
    return std::nullopt;
  }
  // The fraction is optional and records nothing when it is absent.
  if (peek() == '.') {
    ++position_;
    while (is_ascii_digit(peek())) ++position_;
  }
  return Number{std::string(text_.substr(start, position_ - start)), start};
}

std::optional<QuotedString> PipelineParser::parse_string() {
  if (stopped()) return std::nullopt;
  int open = peek();
  if (open != '"') {
    mark_expected(position_, kDoubleQuote);
    if (open != '\'') {
      mark_expected(position_, kSingleQuote);
      return std::nullopt;
    }
  }
  const char quote = static_cast<char>(open);
  std::size_t i = position_ + 1;
  // Traced on "a\\" b": the first backslash is followed by a backslash and counts as one byte, the
  // second is followed by the quote and skips both, so the string runs on to the last quote. The
  // content keeps its backslashes.
  while (i < text_.size() && text_[i] != quote) {
    // Only a backslash before the closing quote pairs up; any other
    // backslash, even before a backslash, is an ordinary byte.
    bool escaped_quote = text_[i] == '\\' && i + 1 < text_.size() && text_[i + 1] == quote;
    i += escaped_quote ? 2 : 1;
  }
  if (i >= text_.size()) {
    // Recorded at the end of the text, the furthest offset there is, so an unclosed string
    // displaces expected texts recorded at earlier positions.
    mark_expected(text_.size(), quote == '"' ? kDoubleQuote : kSingleQuote);
    return std::nullopt;
  }
  QuotedString string{std::string(text_.substr(position_ + 1, i - position_ - 1)), quote};
  position_ = i + 1;
  return string;
}

bool PipelineParser::parse_regexp() {
  std::size_t start = position_;
  if (!match_literal(kSlash)) return false;
  std::size_t i = position_;
  while (i < text_.size() && text_[i] != '/') {
    bool escaped_slash = text_[i] == '\\' && i + 1 < text_.size() && text_[i + 1] == '/';
    i += escaped_slash ? 2 : 1;
  }
  if (i >= text_.size()) {
    mark_expected(text_.size(), kRegexpEnd);
    position_ = start;
    return false;
  }
  position_ = i + 1;
  return true;
}

// Elements must touch: "[a][b]" is one selector, while "[a] [b]" ends after "[a]". A failed later
// element restores its own start and leaves the earlier ones matched.
bool PipelineParser::parse_selector() {
  bool matched = false;
  while (parse_selector_element()) matched = true;
  return matched;
}

bool PipelineParser::parse_selector_element() {
  std::size_t start = position_;
  if (!match_literal(kOpenBracket)) return false;
  std::size_t name_start = position_;
  while (is_selector_byte(peek())) ++position_;
  if (position_ == name_start) {
    mark_expected(position_, kSelectorClass);
    position_ = start;
    return false;
  }
  if (match_literal(kCloseBracket)) return true;
  position_ = start;
  return false;
}

// Builds a flat list with no precedence between the operators; expressions[i] and expressions[i +
// 1] are joined by operators[i]. The operator is appended after its right side has parsed, which
// keeps operators one shorter than expressions. A dangling operator, as in "[a] and {", is given
// back together with the blanks before it.
std::optional<ParsedCondition> PipelineParser::parse_condition() {
  std::size_t start = position_;
  std::optional<ConditionExpression> expression = parse_expression();
  if (!expression) return std::nullopt;
  ParsedCondition condition;
  condition.offset = start;
  condition.expressions.push_back(std::move(*expression));
  for (;;) {
    std::size_t end = position_;
    skip_blank_and_comments();
    const GrammarLiteral* op = nullptr;
    for (const GrammarLiteral& candidate : kBooleanOperators) {
      if (match_literal(candidate)) {
        op = &candidate;
        break;
      }
    }
    if (op) {
      skip_blank_and_comments();
      expression = parse_expression();
    }
    if (!op || !expression) {
      position_ = end;
      return condition;
    }
    condition.operators.emplace_back(op->text);
    condition.expressions.push_back(std::move(*expression));
  }
}

// "(", blanks, a condition, blanks, ")"; the construct opened at `start`.
std::optional<ParsedCondition> PipelineParser::parse_parenthesised(std::size_t start) {
  if (!match_literal(kOpenParen)) return std::nullopt;
  NestingGuard nesting(*this, start);
  skip_blank_and_comments();
  std::optional<ParsedCondition> inner = parse_condition();
  // Failure leaves the position where it stopped; parse_expression puts it back after each of its
  // two calls.
  if (!inner) return std::nullopt;
  skip_blank_and_comments();
  if (!match_literal(kCloseParen)) return std::nullopt;
  return inner;
}

std::optional<ConditionExpression> PipelineParser::parse_expression() {
  std::size_t start = position_;

  if (std::optional<ParsedCondition> inner = parse_parenthesised(start)) {
    return ConditionExpression{ConditionGroup{std::move(*inner)}};
  }
  position_ = start;
  if (match_literal(kBang)) {
    skip_blank_and_comments();
    if (std::optional<ParsedCondition> inner = parse_parenthesised(start)) {
      return ConditionExpression{NegatedConditionGroup{std::move(*inner)}};
    }
    position_ = start;
  }
  // "!" is matched a second time because the group attempt gave it back. When neither form fits,
  // "(" and "[" are both recorded after the "!" and appear together in the error.
  if (match_literal(kBang)) {
    skip_blank_and_comments();
    if (parse_selector()) return ConditionExpression{NegatedSelector{}};
    position_ = start;
  }

  // The remaining alternatives all begin with the same left operand. Parsing
  // it again for each would give the same node, end and expected texts, so
  // it is parsed once and each alternative resumes after it.
  std::optional<ConditionOperand> left = parse_rvalue();
  if (!left) return std::nullopt;
  const std::size_t after_left = position_;
  auto right_operand = [&]() -> std::optional<ConditionOperand> {
    skip_blank_and_comments();
    return parse_rvalue();
  };

  // "in", then "not " and "in": both forms are memberships.
  for (bool not_in : {false, true}) {
    // left is moved from just before a return, so each attempt that fails part-way still has it
    // for the next alternative.
    position_ = after_left;
    skip_blank_and_comments();
    if (not_in) {
      if (!match_literal(kNot)) continue;
      skip_blank_and_comments();
    }
    if (!match_literal(kIn)) continue;
    if (std::optional<ConditionOperand> right = right_operand()) {
      return ConditionExpression{MembershipTest{std::move(*left), std::move(*right)}};
    }
  }
  position_ = after_left;
  skip_blank_and_comments();
  for (const GrammarLiteral& op : kComparisonOperators) {
    if (!match_literal(op)) continue;
    if (std::optional<ConditionOperand> right = right_operand()) {
      return ConditionExpression{ComparisonTest{std::move(*left), std::move(*right)}};
    }
    // One operator at most can apply here, so a missing right operand leaves the loop. The bare
    // operand is then returned and the operator stays unread.
    break;
  }
  position_ = after_left;
  skip_blank_and_comments();
  for (const GrammarLiteral& op : kMatchOperators) {
    if (!match_literal(op)) continue;
    skip_blank_and_comments();
    // The pattern is checked and dropped. The node holds the left operand alone, so "=~" and "!~"
    // give the same result.
    if (parse_string() || parse_regexp()) {
      return ConditionExpression{RegexpMatchTest{std::move(*left)}};
    }
    break;
  }
  // Leaves out the blanks skipped while looking for an operator, so the condition text ends with
  // the operand.
  position_ = after_left;
  return ConditionExpression{std::move(*left)};
}

std::optional<ConditionOperand> PipelineParser::parse_rvalue() {
  using Kind = ConditionOperand::Kind;
  if (parse_string()) return ConditionOperand{Kind::string, {}, 0};
  if (std::optional<Number> number = parse_number()) {
    return ConditionOperand{Kind::number, std::move(number->text), number->offset};
  }
  // The selector comes before the array, so "[1]" is a selector. In "[1, 2]" the comma is no
  // selector byte, the element fails, and parse_array takes it. "[]" is an empty array here, but
  // fails after "!", where a selector is required.
  if (parse_selector()) return ConditionOperand{Kind::selector, {}, 0};
  if (parse_array()) return ConditionOperand{Kind::array, {}, 0};
  if (parse_method_call()) return ConditionOperand{Kind::method_call, {}, 0};
  if (parse_regexp()) return ConditionOperand{Kind::regexp, {}, 0};
  return std::nullopt;
}

bool PipelineParser::parse_method_call() {
  std::size_t start = position_;
  if (!parse_bareword()) return false;
  skip_blank_and_comments();
  // The arguments are parsed for their syntax and discarded. They can be calls themselves, and
  // each open parenthesis counts towards the nesting bound through parse_enclosed.
  if (parse_enclosed<ConditionOperand>(kOpenParen, &kComma, kCloseParen, [this] { return parse_rvalue(); })) {
    return true;
  }
  position_ = start;
  return false;
}

}  // namespace wick
