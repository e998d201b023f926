// A typed cause that is its text alone: a failure worded where it
// happened, which a caller further up tells apart by its type (one `Tag`
// for each kind) to say what follows from it.
#pragma once

#include <string>

#include "core/error.h"

namespace wick {

template <class Tag>
class TextCause final : public ErrorCause {
 public:
  explicit TextCause(const Error& failure) : text_(failure.to_string()) {}
  std::string message() const override { return text_; }

 private:
  std::string text_;
};

}  // namespace wick
