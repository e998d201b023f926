#include "importers/beats/input_path_pattern.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "core/text.h"
#include "core/unicode.h"
#include "importers/read_input_file.h"

namespace wick {

namespace {

// A character as Go decodes one: a byte that begins no well-formed UTF-8
// sequence is U+FFFD, one byte long.
struct Rune {
  char32_t value;
  std::size_t size;
};

constexpr char32_t kReplacement = 0xFFFD;

Rune rune_at(std::string_view text, std::size_t at) {
  const std::size_t size = utf8_char_length_at(text, at);
  if (size == 0) return {kReplacement, 1};
  return {decode_utf8(text.substr(at, size)).front(), size};
}

struct Token {
  enum class Kind { byte, any, set };
  Kind kind = Kind::byte;
  char byte = 0;                                      // byte
  std::vector<std::pair<char32_t, char32_t>> ranges;  // set, inclusive
  bool negated = false;                               // set

  bool accepts(char32_t c) const {
    bool in = std::any_of(ranges.begin(), ranges.end(), [c](const auto& r) { return r.first <= c && c <= r.second; });
    return in != negated;
  }
};

// The tokens after a run of '*' (star) or at the start of the pattern. A
// star with no tokens ends the pattern.
struct Chunk {
  bool star = false;
  std::vector<Token> tokens;
};

// One character of a class, at `at`; a backslash takes the next one as it
// is. `after_dash` tells a range's end from a character of its own.
Result<char32_t> class_char(std::string_view p, std::size_t& at, bool first, bool after_dash) {
  if (at >= p.size()) return Error("[ without ]");
  if (p[at] == ']') return Error(after_dash ? "a range without its end" : first ? "an empty class" : "[ without ]");
  if (p[at] == '-') return Error("a - where a class needs a character; write \\-");
  if (p[at] == '\\' && ++at >= p.size()) return Error("a backslash at the end");
  const Rune r = rune_at(p, at);
  if (r.value == kReplacement && r.size == 1) return Error("a byte that is not UTF-8 in a class");
  at += r.size;
  if (at >= p.size()) return Error("[ without ]");
  return r.value;
}

// The class that begins at p[at] == '['; `at` ends after its ']'.
Result<Token> read_class(std::string_view p, std::size_t& at) {
  Token token;
  token.kind = Token::Kind::set;
  ++at;
  if (at < p.size() && p[at] == '^') {
    token.negated = true;
    ++at;
  }
  while (!(at < p.size() && p[at] == ']' && !token.ranges.empty())) {
    WICK_ASSIGN(char32_t low, class_char(p, at, token.ranges.empty(), false));
    char32_t high = low;
    if (p[at] == '-') {
      ++at;
      WICK_ASSIGN(high, class_char(p, at, false, true));
    }
    token.ranges.emplace_back(low, high);
  }
  ++at;
  return token;
}

Result<std::vector<Chunk>> compile(std::string_view p) {
  std::vector<Chunk> chunks;
  Chunk current;
  std::size_t at = 0;
  while (at < p.size()) {
    const char c = p[at];
    if (c == '*') {
      if (current.star || !current.tokens.empty()) chunks.push_back(std::move(current));
      current = Chunk{true, {}};
      while (at < p.size() && p[at] == '*') ++at;
      continue;
    }
    if (c == '?') {
      current.tokens.push_back(Token{.kind = Token::Kind::any});
      ++at;
    } else if (c == '[') {
      WICK_ASSIGN(Token token, read_class(p, at));
      current.tokens.push_back(std::move(token));
    } else {
      // Compared byte by byte: an escaped character's further bytes, which
      // are never special, follow as plain bytes.
      if (c == '\\' && ++at >= p.size()) return Error("a backslash at the end");
      current.tokens.push_back(Token{.kind = Token::Kind::byte, .byte = p[at]});
      ++at;
    }
  }
  if (current.star || !current.tokens.empty()) chunks.push_back(std::move(current));
  return chunks;
}

// What is left of `s` after the chunk's tokens, or nothing when they do not
// match its start.
std::optional<std::string_view> match_chunk(const std::vector<Token>& tokens, std::string_view s) {
  for (const Token& token : tokens) {
    if (s.empty()) return std::nullopt;
    switch (token.kind) {
      case Token::Kind::byte:
        if (s.front() != token.byte) return std::nullopt;
        s.remove_prefix(1);
        break;
      case Token::Kind::any:
        if (s.front() == '/') return std::nullopt;
        s.remove_prefix(rune_at(s, 0).size);
        break;
      case Token::Kind::set: {
        const Rune r = rune_at(s, 0);
        if (!token.accepts(r.value)) return std::nullopt;
        s.remove_prefix(r.size);
        break;
      }
    }
  }
  return s;
}

// Each chunk matches where it first can; after a star it may start at any
// later byte before a '/', and the last chunk must end the name.
bool chunks_match(const std::vector<Chunk>& chunks, std::string_view name) {
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    const Chunk& chunk = chunks[c];
    const bool last = c + 1 == chunks.size();
    if (chunk.star && chunk.tokens.empty()) return name.find('/') == std::string_view::npos;
    auto rest = match_chunk(chunk.tokens, name);
    if (rest && (rest->empty() || !last)) {
      name = *rest;
      continue;
    }
    if (!chunk.star) return false;
    bool found = false;
    for (std::size_t i = 0; i < name.size() && name[i] != '/'; ++i) {
      rest = match_chunk(chunk.tokens, name.substr(i + 1));
      if (rest && (rest->empty() || !last)) {
        name = *rest;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return name.empty();
}

bool names_regular_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string input_path_pattern(std::string_view setting) {
  constexpr std::string_view kConfig = "${path.config}";
  std::string pattern(setting);
  if (pattern.starts_with(kConfig) && pattern.size() > kConfig.size() && pattern[kConfig.size()] == '/') {
    pattern.erase(0, std::min(pattern.find_first_not_of('/', kConfig.size()), pattern.size()));
  }
  const std::string removed = std::string(kConfig) + "/";
  for (std::size_t at = pattern.find(removed); at != std::string::npos; at = pattern.find(removed, at)) {
    pattern.erase(at, removed.size());
  }
  return pattern;
}

bool is_segment_pattern(std::string_view segment) { return segment.find_first_of("*?[\\") != std::string_view::npos; }

Status check_path_pattern(std::string_view pattern) {
  WICK_TRY(compile(pattern));
  // Whole, the pattern may still split into segments that are not: a class
  // around a '/'. Filebeat matches segment by segment, and refuses them.
  for (std::string_view segment : split_text(pattern, '/')) {
    if (is_segment_pattern(segment)) WICK_TRY(compile(segment));
  }
  return {};
}

bool segment_matches(std::string_view pattern, std::string_view name) {
  auto chunks = compile(pattern);
  return chunks && chunks_match(*chunks, name);
}

Result<std::vector<std::filesystem::path>> files_matching(const std::filesystem::path& base, std::string_view pattern) {
  WICK_TRY(check_path_pattern(pattern));
  if (pattern.ends_with('/')) return std::vector<std::filesystem::path>{};
  std::vector<std::filesystem::path> reached{pattern.starts_with('/') ? std::filesystem::path("/") : base};
  for (std::string_view segment : split_text(pattern, '/')) {
    if (segment.empty()) continue;
    std::vector<std::filesystem::path> next;
    if (!is_segment_pattern(segment)) {
      for (const std::filesystem::path& path : reached) next.push_back(path / segment);
    } else {
      WICK_ASSIGN(std::vector<Chunk> chunks, compile(segment));
      for (const std::filesystem::path& path : reached) {
        // Anything but a directory fails to list, and is left behind.
        auto listed = list_input_dir(
            path, [&](const std::filesystem::path& entry) { return chunks_match(chunks, entry.filename().string()); });
        if (!listed) continue;
        for (std::filesystem::path& entry : *listed) next.push_back(std::move(entry));
        if (next.size() > kMaxPatternPaths) break;
      }
    }
    if (next.size() > kMaxPatternPaths) {
      return Error("it reaches more than " + std::to_string(kMaxPatternPaths) + " paths");
    }
    reached = std::move(next);
  }
  std::vector<std::filesystem::path> files;
  for (std::filesystem::path& path : reached) {
    if (names_regular_file(path)) files.push_back(std::move(path));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace wick
