// A lookup_options key beginning "^": a Ruby regular expression that Puppet's
// lookup matches against the names of the keys it looks up. Only a small
// part of Ruby's syntax is read here, the part this program's regular
// expression library reads alike on key names; a pattern outside it is
// told apart from one Ruby refuses, and neither is guessed at.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace wick {

class RubyKeyPattern {
 public:
  enum class Reading {
    read,
    // Ruby refuses it, and with it Puppet's lookup fails for every key.
    refused_by_ruby,
    // Outside the syntax read here.
    not_read,
  };

  explicit RubyKeyPattern(std::string_view pattern);
  ~RubyKeyPattern();
  RubyKeyPattern(RubyKeyPattern&&) noexcept;
  RubyKeyPattern& operator=(RubyKeyPattern&&) noexcept;

  Reading reading() const { return reading_; }
  // Why it is refused or not read: Ruby's message, or the construct.
  const std::string& reason() const { return reason_; }
  // Whether it matches somewhere in `key` (a key name of one line), as
  // Ruby's =~ does; false where it is not read.
  bool matches(std::string_view key) const;

 private:
  Reading reading_ = Reading::read;
  std::string reason_;
  std::unique_ptr<re2::RE2> compiled_;
};

}  // namespace wick
