/*
 * Cuts one clause out of a definition's tokens in two steps: a scan to the keyword, then a scan to
 * the next clause word outside brackets. The result is a view into the caller's tokens, so it must
 * not outlive them. Nothing is copied or changed.
 */
#include "mib/testing/clause_tokens.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace wick::testing {
namespace {

// Every word that starts a clause, written out apart from the reader's list.
constexpr std::array<std::string_view, 21> kClauseWords = {
    "SYNTAX",    "ACCESS",       "MAX-ACCESS",   "MIN-ACCESS",   "STATUS",     "DEFVAL",       "DESCRIPTION",
    "UNITS",     "INDEX",        "AUGMENTS",     "REFERENCE",    "ENTERPRISE", "DISPLAY-HINT", "OBJECTS",
    "VARIABLES", "LAST-UPDATED", "ORGANIZATION", "CONTACT-INFO", "REVISION",   "MODULE",       "NOTIFICATIONS",
};

bool is_clause_word(const MibToken& t) {
  return t.kind() == MibTokenKind::word && std::ranges::find(kClauseWords, t.text()) != kClauseWords.end();
}

// Round and curly brackets share one depth count; pairs are not matched by kind.
bool opens(const MibToken& t) { return t.is_punct("(") || t.is_punct("{"); }
bool closes(const MibToken& t) { return t.is_punct(")") || t.is_punct("}"); }

}  // namespace

std::optional<std::span<const MibToken>> clause_tokens(std::span<const MibToken> body, std::string_view keyword) {
  std::size_t k = 0;
  while (k < body.size() && !body[k].is_word(keyword)) ++k;
  if (k >= body.size()) return std::nullopt;
  const std::size_t start = k + 1;
  // A keyword that is the last token gives an empty span, distinct from the nullopt of an absent
  // one.
  if (start >= body.size()) return body.subspan(start);
  // The clause's first token is its own even when it is a clause word.
  int depth = opens(body[start]) ? 1 : closes(body[start]) ? -1 : 0;
  std::size_t end = start + 1;
  for (; end < body.size(); ++end) {
    const MibToken& t = body[end];
    if (opens(t)) {
      ++depth;
    } else if (closes(t)) {
      --depth;
    } else if (depth == 0 && is_clause_word(t)) {
      // In `SYNTAX INTEGER { up(1) } UNITS "s"`, depth is back at 0 after the brace, so UNITS ends
      // the clause.
      break;
    }
  }
  return body.subspan(start, end - start);
}

}  // namespace wick::testing
