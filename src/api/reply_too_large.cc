#include "api/reply_too_large.h"

#include "core/byte_size_text.h"

namespace wick {

std::string ReplyTooLarge::message() const { return "the reply body is larger than " + byte_size_text(limit_); }

}  // namespace wick
