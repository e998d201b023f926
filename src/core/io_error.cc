#include "core/io_error.h"

namespace wick {

std::string io_error_text(int errno_value) {
  return std::error_code(errno_value, std::system_category()).message() + " (os error " +
         std::to_string(errno_value) + ")";
}

std::string io_error_text(const std::error_code& code) {
  if (code.category() == std::system_category() || code.category() == std::generic_category()) {
    return io_error_text(code.value());
  }
  return code.message();
}

}  // namespace wick
