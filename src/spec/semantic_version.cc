/*
 * Reads version and version-requirement text by hand, with a string_view as the cursor. Each
 * reading helper cuts what it accepted off the front, so the next one starts at the first unread
 * character; on failure it returns an Error naming the Position it was at. The two public parsers
 * chain these helpers and decide whether the text left over is allowed. A requirement is a loop
 * over comparators, each of which stops at a comma, at the end or at a character it can't use.
 */
#include "spec/semantic_version.h"

#include <limits>

#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

enum class Position { Major, Minor, Patch, Pre, Build };

std::string_view position_name(Position position) {
  switch (position) {
    case Position::Major:
      return "major version number";
    case Position::Minor:
      return "minor version number";
    case Position::Patch:
      return "patch version number";
    case Position::Pre:
      return "pre-release identifier";
    case Position::Build:
      return "build metadata";
  }
  // The switch names each enumerator, so control gets here only with a value cast from outside the
  // enum.
  return "";
}

// The cast comes first because a plain char may be signed, and a byte above 0x7F would widen to a
// negative number.
std::string char_text(char c) { return quoted_char(static_cast<unsigned char>(c)); }

// The next character of UTF-8 text, as messages show one character.
std::string next_char_text(std::string_view text) { return quoted_char(decode_utf8(text.substr(0, 4)).front()); }

// `rest` must not be empty, because the first decoded character is taken from it; the callers test
// for the end of input first.
Error unexpected_char(Position position, std::string_view rest) {
  return Error("unexpected character " + next_char_text(rest) + " while parsing " +
               std::string(position_name(position)));
}

// Digits of a number: no leading zero, within 64 bits.
Result<std::uint64_t> numeric_identifier(std::string_view& text, Position position) {
  if (text.empty()) {
    return Error("unexpected end of input while parsing " + std::string(position_name(position)));
  }
  if (!is_ascii_digit(text.front())) return unexpected_char(position, text);
  std::size_t length = 0;
  std::uint64_t value = 0;
  while (length < text.size() && is_ascii_digit(text[length])) {
    std::uint64_t digit = static_cast<std::uint64_t>(text[length] - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With value
    // 1844674407370955161, digit 5 gives the limit 1844674407370955161 and passes; digit 6 gives
    // 1844674407370955160 and is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return Error("value of " + std::string(position_name(position)) + " exceeds u64::MAX");
    }
    value = value * 10 + digit;
    ++length;
  }
  // A lone "0" is fine, "01" is not. The cursor hasn't moved yet, so front() is still the first
  // digit.
  if (length > 1 && text.front() == '0') {
    return Error("invalid leading zero in " + std::string(position_name(position)));
  }
  text.remove_prefix(length);
  return value;
}

bool is_identifier_char(char c) { return is_ascii_alnum(c) || c == '-'; }

// Dot-separated identifiers of the pre-release or build part; a numeric
// pre-release identifier has no leading zero.
Result<std::string> dotted_identifiers(std::string_view& text, Position position) {
  std::size_t at = 0;
  while (true) {
    std::size_t start = at;
    bool digits_only = true;
    while (at < text.size() && is_identifier_char(text[at])) {
      digits_only = digits_only && is_ascii_digit(text[at]);
      ++at;
    }
    // Catches an empty part, a doubled or trailing dot ("a..b", "a.") and a segment that starts
    // with a character outside the set.
    if (at == start) {
      return Error("empty identifier segment in " + std::string(position_name(position)));
    }
    // "01" is refused, while "0", "0a" and the build part "007" pass.
    if (position == Position::Pre && digits_only && at - start > 1 && text[start] == '0') {
      return Error("invalid leading zero in " + std::string(position_name(position)));
    }
    if (at < text.size() && text[at] == '.') {
      ++at;
      continue;
    }
    // Whatever ended the last identifier, such as the '+' before build metadata, stays in the text
    // for the caller.
    break;
  }
  std::string identifiers(text.substr(0, at));
  text.remove_prefix(at);
  return identifiers;
}

// `position` is the number before the dot: "9.5" ends where the second dot should be, and the
// error names the minor number.
Status expect_dot(std::string_view& text, Position position) {
  if (text.empty()) {
    return Error("unexpected end of input while parsing " + std::string(position_name(position)));
  }
  if (text.front() != '.') return unexpected_char(position, text);
  text.remove_prefix(1);
  return {};
}

std::string_view skip_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

bool take_wildcard(std::string_view& text) {
  if (!text.empty() && (text.front() == '*' || text.front() == 'x' || text.front() == 'X')) {
    text.remove_prefix(1);
    return true;
  }
  return false;
}

// `given` tells a written "^" from no operator, as both return Caret; comparator() needs the
// difference for wildcards.
VersionComparator::Op take_op(std::string_view& text, bool& given) {
  using Op = VersionComparator::Op;
  struct Spelling {
    std::string_view text;
    Op op;
  };
  // Two-character spellings come first. Were ">" tried before ">=", ">=8" would leave "=8" and the
  // number would fail to parse.
  static constexpr Spelling kSpellings[] = {{">=", Op::GreaterEq}, {"<=", Op::LessEq}, {"=", Op::Exact},
                                            {">", Op::Greater},    {"<", Op::Less},    {"~", Op::Tilde},
                                            {"^", Op::Caret}};
  for (const Spelling& spelling : kSpellings) {
    if (text.starts_with(spelling.text)) {
      text.remove_prefix(spelling.text.size());
      given = true;
      return spelling.op;
    }
  }
  given = false;
  return Op::Caret;
}

// Reads one comparator and the spaces after it, leaving `text` at the end or at the character the
// caller must judge.
Result<VersionComparator> comparator(std::string_view& text) {
  VersionComparator result;
  bool op_given = false;
  result.op = take_op(text, op_given);
  text = skip_spaces(text);
  WICK_ASSIGN(result.major, numeric_identifier(text, Position::Major));
  bool wildcard = false;
  for (Position position : {Position::Minor, Position::Patch}) {
    // Shorter versions are allowed: "8" leaves minor and patch unset, which differs from 0.
    if (!text.starts_with('.')) break;
    text.remove_prefix(1);
    std::optional<std::uint64_t>& part = position == Position::Minor ? result.minor : result.patch;
    if (take_wildcard(text)) {
      wildcard = true;
      // "1.*" becomes Wildcard, but a written operator wins, so ">=1.*" gives the same result as
      // ">=1".
      if (!op_given) result.op = VersionComparator::Op::Wildcard;
      continue;
    }
    // After a wildcard just another wildcard may follow: "1.*.*" passes, "1.*.3" stops here.
    if (wildcard) return Error("unexpected character after wildcard in version req");
    WICK_ASSIGN(part, numeric_identifier(text, position));
  }
  // Needs a patch number. In "1.2-rc" the '-' stays unread and the caller reports a missing comma.
  if (result.patch && text.starts_with('-')) {
    text.remove_prefix(1);
    WICK_ASSIGN(result.pre, dotted_identifiers(text, Position::Pre));
  }
  // Build metadata is checked for form and then dropped, so "=1.2.3+b5" equals "=1.2.3".
  if (result.patch && text.starts_with('+')) {
    text.remove_prefix(1);
    WICK_TRY(dotted_identifiers(text, Position::Build));
  }
  text = skip_spaces(text);
  return result;
}

// Works from the filled fields, so wildcards don't count: "1.2.*" gives Minor.
Position last_position(const VersionComparator& comparator) {
  if (!comparator.pre.empty()) return Position::Pre;
  if (comparator.patch) return Position::Patch;
  if (comparator.minor) return Position::Minor;
  return Position::Major;
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  if (text.empty()) return Error("empty string, expected a semver version");
  SemanticVersion version;
  WICK_ASSIGN(version.major, numeric_identifier(text, Position::Major));
  WICK_TRY(expect_dot(text, Position::Major));
  WICK_ASSIGN(version.minor, numeric_identifier(text, Position::Minor));
  WICK_TRY(expect_dot(text, Position::Minor));
  WICK_ASSIGN(version.patch, numeric_identifier(text, Position::Patch));
  // Follows the latest part read, so that the error for leftover text can name it.
  Position last = Position::Patch;
  if (text.starts_with('-')) {
    text.remove_prefix(1);
    WICK_ASSIGN(version.pre, dotted_identifiers(text, Position::Pre));
    last = Position::Pre;
  }
  // Tested on its own because build metadata may follow the patch number directly. A '-' after the
  // '+' belongs to the build identifier.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    WICK_ASSIGN(version.build, dotted_identifiers(text, Position::Build));
    last = Position::Build;
  }
  if (!text.empty()) {
    return Error("unexpected character " + next_char_text(text) + " after " + std::string(position_name(last)));
  }
  return version;
}

std::string to_string(const SemanticVersion& version) {
  std::string text =
      std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
  if (!version.pre.empty()) text += "-" + version.pre;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

Result<VersionRequirement> parse_version_requirement(std::string_view text) {
  text = skip_spaces(text);
  VersionRequirement requirement;
  // A second cursor keeps `text` at the wildcard, which the error below quotes as written ('*',
  // 'x' or 'X').
  std::string_view rest = text;
  if (take_wildcard(rest)) {
    rest = skip_spaces(rest);
    if (rest.empty()) return requirement;
    if (rest.starts_with(',')) {
      return Error("wildcard req (" + char_text(text.front()) + ") must be the only comparator in the version req");
    }
    return Error("unexpected character after wildcard in version req");
  }
  // Empty text is not handled apart: comparator() fails on the missing major number, as it does
  // after a trailing comma ("1,").
  while (true) {
    WICK_ASSIGN(VersionComparator next, comparator(text));
    requirement.comparators.push_back(next);
    if (text.empty()) return requirement;
    if (!text.starts_with(',')) {
      return Error("expected comma after " + std::string(position_name(last_position(next))) + ", found " +
                   next_char_text(text));
    }
    // The spaces must go here, since take_op() looks for the operator at the very first character.
    text = skip_spaces(text.substr(1));
  }
}

}  // namespace wick
