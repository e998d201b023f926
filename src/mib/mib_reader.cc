#include "mib/mib_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/one_of.h"
#include "mib/mib_oid.h"

namespace wick {
namespace {

constexpr std::array<std::string_view, 9> kOneWordMacros = {
    "OBJECT-TYPE",       "MODULE-IDENTITY",   "OBJECT-IDENTITY",
    "NOTIFICATION-TYPE", "TRAP-TYPE",         "OBJECT-GROUP",
    "NOTIFICATION-GROUP", "MODULE-COMPLIANCE", "AGENT-CAPABILITIES",
};

constexpr std::array<std::string_view, 21> kClauseKeywords = {
    "SYNTAX",      "ACCESS",       "MAX-ACCESS", "MIN-ACCESS",   "STATUS",       "DEFVAL",
    "DESCRIPTION", "UNITS",        "INDEX",      "AUGMENTS",     "REFERENCE",    "ENTERPRISE",
    "DISPLAY-HINT", "OBJECTS",     "VARIABLES",  "LAST-UPDATED", "ORGANIZATION", "CONTACT-INFO",
    "REVISION",    "MODULE",       "NOTIFICATIONS",
};

bool is_word(std::span<const MibToken> tokens, std::size_t i) {
  return i < tokens.size() && tokens[i].kind == MibTokenKind::word;
}

bool is_punct(std::span<const MibToken> tokens, std::size_t i, std::string_view text) {
  return i < tokens.size() && tokens[i].is_punct(text);
}

// A non-empty run of ASCII digits that fits in 32 bits.
std::optional<std::uint32_t> u32_digits(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Phase 1 over one source: appends definitions and module names.
void read_source(const MibSource& source, std::vector<MibDefinition>& definitions,
                 std::vector<std::string>& modules) {
  const std::vector<MibToken> tokens = tokenize_mib(source.text);
  const std::span<const MibToken> all(tokens);
  std::string module = source.label;
  std::size_t p = 0;
  while (p < tokens.size()) {
    if (is_word(all, p) && is_word(all, p + 1) && tokens[p + 1].text == "DEFINITIONS") {
      module.assign(tokens[p].text);
      modules.push_back(module);
    }
    if (tokens[p].is_word("IMPORTS")) {
      std::size_t q = p + 1;
      while (q < tokens.size() && !tokens[q].is_punct(";")) ++q;
      if (q >= tokens.size()) return;
      p = q + 1;
      continue;
    }
    const MibToken& t = tokens[p];
    const bool lower_start = t.kind == MibTokenKind::word && !t.text.empty() && t.text[0] >= 'a' && t.text[0] <= 'z';
    std::string_view macro;
    std::size_t body_start = 0;
    if (lower_start && is_word(all, p + 1) && one_of(kOneWordMacros, tokens[p + 1].text)) {
      macro = tokens[p + 1].text;
      body_start = p + 2;
    } else if (lower_start && p + 3 < tokens.size() && tokens[p + 1].is_word("OBJECT") &&
               tokens[p + 2].is_word("IDENTIFIER") && tokens[p + 3].is_punct("::=")) {
      macro = "OBJECT IDENTIFIER";
      body_start = p + 3;
    } else {
      ++p;
      continue;
    }
    std::size_t assign = body_start;
    while (assign < tokens.size() && !tokens[assign].is_punct("::=")) ++assign;
    if (assign >= tokens.size()) return;
    const std::size_t after = assign + 1;
    if (!is_punct(all, after, "{")) {
      p = after;
      continue;
    }
    std::size_t close = after + 1;
    while (close < tokens.size() && !tokens[close].is_punct("}")) ++close;

    MibDefinition d;
    d.module = module;
    d.name.assign(t.text);
    d.macro.assign(macro);
    d.body.assign(tokens.begin() + static_cast<std::ptrdiff_t>(body_start),
                  tokens.begin() + static_cast<std::ptrdiff_t>(assign));
    read_oid_value(all.subspan(after + 1, close - (after + 1)), d.parent, d.sub_ids);
    definitions.push_back(std::move(d));
    p = close + 1;
  }
}

std::vector<std::string> clause_words(std::span<const MibToken> body, std::string_view keyword) {
  std::vector<std::string> words;
  const auto clause = mib_clause_tokens(body, keyword);
  if (!clause) return words;
  for (const MibToken& t : *clause) {
    if (t.kind == MibTokenKind::word && t.text != "IMPLIED") words.emplace_back(t.text);
  }
  return words;
}

std::optional<std::string_view> first_token_of(std::span<const MibToken> body, std::string_view keyword,
                                               MibTokenKind kind) {
  const auto clause = mib_clause_tokens(body, keyword);
  if (!clause || clause->empty() || clause->front().kind != kind) return std::nullopt;
  return clause->front().text;
}

std::optional<std::string> owned(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

// Splits at runs of White_Space and joins the pieces with single blanks.
std::string fold_white_space(std::string_view text) {
  std::string out;
  bool pending_space = false;
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(text.size());
  while (i < n) {
    const int32_t start = i;
    UChar32 c = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    bool white_space;
    if (c < 0x80) {  // ASCII White_Space: tab to carriage return, blank
      ++i;
      white_space = c == ' ' || (c >= 0x09 && c <= 0x0d);
    } else {
      U8_NEXT(text.data(), i, n, c);
      white_space = c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
    }
    if (white_space) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
  return out;
}

MibObjectKind kind_of(const std::string& macro, const std::optional<std::string>& syntax,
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

}  // namespace

void read_oid_value(std::span<const MibToken> value, std::optional<std::string>& parent,
                    std::vector<std::uint32_t>& sub_ids) {
  parent.reset();
  sub_ids.clear();
  std::size_t i = 0;
  while (i < value.size()) {
    const MibToken& t = value[i];
    if (t.kind != MibTokenKind::word) {
      ++i;
    } else if (all_digits(t.text)) {
      sub_ids.push_back(u32_digits(t.text).value_or(0));
      ++i;
    } else if (is_punct(value, i + 1, "(")) {
      std::optional<std::uint32_t> number;
      if (i + 2 < value.size() && value[i + 2].kind == MibTokenKind::word) number = u32_digits(value[i + 2].text);
      if (number) {
        if (i == 0 && is_mib_root_name(t.text)) {
          parent.emplace(t.text);
        } else {
          sub_ids.push_back(*number);
        }
      }
      i += 4;
    } else {
      if (i == 0) parent.emplace(t.text);
      ++i;
    }
  }
}

std::optional<std::span<const MibToken>> mib_clause_tokens(std::span<const MibToken> body,
                                                           std::string_view keyword) {
  std::size_t k = 0;
  while (k < body.size() && !body[k].is_word(keyword)) ++k;
  if (k >= body.size()) return std::nullopt;
  const std::size_t start = k + 1;
  if (start >= body.size()) return body.subspan(start);
  int depth = 0;
  const MibToken& first = body[start];
  if (first.is_punct("(") || first.is_punct("{")) depth = 1;
  if (first.is_punct(")") || first.is_punct("}")) depth = -1;
  std::size_t end = start + 1;
  for (; end < body.size(); ++end) {
    const MibToken& t = body[end];
    if (t.is_punct("(") || t.is_punct("{")) {
      ++depth;
    } else if (t.is_punct(")") || t.is_punct("}")) {
      --depth;
    } else if (t.kind == MibTokenKind::word && depth == 0 && one_of(kClauseKeywords, t.text)) {
      break;
    }
  }
  return body.subspan(start, end - start);
}

std::string join_syntax_tokens(std::span<const MibToken> tokens) {
  std::string out;
  std::string quoted_piece;
  for (const MibToken& t : tokens) {
    std::string_view piece = t.text;
    if (t.kind == MibTokenKind::string) {
      quoted_piece.assign("\"").append(t.text).append("\"");
      piece = quoted_piece;
    }
    bool space = true;
    if (out.empty() || out.ends_with("(") || out.ends_with("..")) {
      space = false;
    } else if (piece == ".." || piece == ")" || piece == ",") {
      space = false;
    } else if (piece == "(") {
      const std::size_t last_space = out.rfind(' ');
      const std::string_view last = last_space == std::string::npos
                                        ? std::string_view(out)
                                        : std::string_view(out).substr(last_space + 1);
      if (!last.empty() && last[0] >= 'a' && last[0] <= 'z') space = false;
    }
    if (space) out += ' ';
    out += piece;
  }
  return out;
}

MibParseResult parse_mib_modules(std::span<const MibSource> sources) {
  MibParseResult result;
  std::vector<MibDefinition> definitions;
  for (const MibSource& source : sources) read_source(source, definitions, result.modules);

  MibDefinitionIndex definition_index;
  for (std::size_t i = 0; i < definitions.size(); ++i) definition_index[definitions[i].name] = i;
  const MibRootMap root_oid_map = mib_root_oid_map();
  MibOidMemo memo;
  std::unordered_map<std::string, std::string> augments_map;

  struct Built {
    MibObject object;
    std::optional<std::string> parent;
  };
  std::vector<Built> built;
  for (const MibDefinition& d : definitions) {
    auto oid = resolve_mib_oid(d.name, definitions, definition_index, root_oid_map, memo, 0);
    if (!oid) {
      result.unresolved.push_back({d.name, d.module, d.parent.value_or("")});
      continue;
    }
    const std::span<const MibToken> body(d.body);
    MibObject o;
    o.name = d.name;
    o.module = d.module;
    o.oid = std::move(*oid);
    if (auto syntax = mib_clause_tokens(body, "SYNTAX")) o.syntax = join_syntax_tokens(*syntax);
    const bool has_max = std::any_of(d.body.begin(), d.body.end(),
                                     [](const MibToken& t) { return t.is_word("MAX-ACCESS"); });
    o.access = owned(first_token_of(body, has_max ? "MAX-ACCESS" : "ACCESS", MibTokenKind::word));
    o.units = owned(first_token_of(body, "UNITS", MibTokenKind::string));
    if (auto description = first_token_of(body, "DESCRIPTION", MibTokenKind::string)) {
      o.description = fold_white_space(*description);
    }
    o.index = clause_words(body, "INDEX");
    const std::vector<std::string> augments = clause_words(body, "AUGMENTS");
    o.kind = kind_of(d.macro, o.syntax, !o.index.empty() || !augments.empty());
    if (!augments.empty()) augments_map[d.name] = augments.front();
    built.push_back({std::move(o), d.parent});
  }

  std::unordered_map<std::string, std::vector<std::string>> row_index_map;
  for (const Built& b : built) {
    if (b.object.kind == MibObjectKind::row) row_index_map[b.object.name] = b.object.index;
  }
  for (const auto& [name, target] : augments_map) {
    auto found = row_index_map.find(target);
    std::vector<std::string> list = found == row_index_map.end() ? std::vector<std::string>{} : found->second;
    row_index_map[name] = std::move(list);
  }
  for (Built& b : built) {
    if (b.object.kind == MibObjectKind::scalar && b.parent && row_index_map.contains(*b.parent)) {
      b.object.kind = MibObjectKind::column;
    } else if (b.object.kind == MibObjectKind::row) {
      b.object.index = row_index_map[b.object.name];
    }
    result.objects.push_back(std::move(b.object));
  }
  std::stable_sort(result.objects.begin(), result.objects.end(), compare_mib_objects);
  return result;
}

}  // namespace wick
