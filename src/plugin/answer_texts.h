// The texts that the records of a plug-in's answer hold. An answer runs to
// tens of megabytes and hundreds of thousands of texts: the records view the
// answer itself wherever it holds a text as the record needs it (no escape
// to decode, a value already in its compact form), and the few others view
// copies kept here. A response shares its store; the texts of a record stay
// valid for as long as some response holding the store lives.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/text_store.h"

namespace wick {

class AnswerTexts {
 public:
  explicit AnswerTexts(std::string answer) : answer_(std::move(answer)) {}
  AnswerTexts(const AnswerTexts&) = delete;
  AnswerTexts& operator=(const AnswerTexts&) = delete;

  const std::string& answer() const { return answer_; }

  // A view of a copy of `text` that lives as long as the store.
  std::string_view keep(std::string_view text) { return kept_.keep(text); }

 private:
  std::string answer_;
  TextStore kept_;
};

}  // namespace wick
