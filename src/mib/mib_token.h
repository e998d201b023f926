// Tokens of SMI MIB module text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wick {

enum class MibTokenKind : std::uint8_t { word, string, punct };

// A token in 16 bytes: a large module has tens of thousands of them.
class MibToken {
 public:
  MibToken() = default;
  // Texts are shorter than 4 GiB: module files are read up to 64 MiB.
  MibToken(MibTokenKind kind, std::string_view text)
      : data_(text.data()), size_(static_cast<std::uint32_t>(text.size())), kind_(kind) {}

  MibTokenKind kind() const { return kind_; }
  // A word's characters, a string's text without its quotes, or one of the
  // punctuation texts ( ) , ; [ ] { | } .. ::= — a view into the module text
  // (or a literal), valid while that text is.
  std::string_view text() const { return {data_, size_}; }

  bool is_word(std::string_view t) const { return kind_ == MibTokenKind::word && text() == t; }
  bool is_punct(std::string_view t) const { return kind_ == MibTokenKind::punct && text() == t; }

 private:
  const char* data_ = nullptr;
  std::uint32_t size_ = 0;
  MibTokenKind kind_ = MibTokenKind::word;
};

// Splits valid UTF-8 text into tokens that view it. The reader is tolerant:
// characters that fit no rule are dropped, strings have no escapes, a quoted
// hex or bit literal becomes the word '' and comments run from -- to the
// next -- or line end (LF, CR or both).
std::vector<MibToken> tokenize_mib(std::string_view text);
// The same into `tokens`, replacing what they held: one vector serves every
// text of a run.
void tokenize_mib(std::string_view text, std::vector<MibToken>& tokens);
// Reads the one piece of text at `at`, before the end of the text: appends
// its token when it makes one (white space and comments make none) and
// returns where the next piece starts. Reading piece by piece gives the
// tokens of tokenize_mib.
std::size_t tokenize_mib_step(std::string_view text, std::size_t at, std::vector<MibToken>& tokens);

// The code point at `at` of module text and its length in bytes; negative
// for a byte that starts no character, which is only stepped over (the text
// was decoded lossily, so that does not happen).
std::int32_t mib_code_point_at(std::string_view text, std::size_t at, std::size_t& length);

}  // namespace wick
