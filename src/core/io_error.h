// The text of an operating-system error, as every I/O failure of the
// program reports it: "No such file or directory (os error 2)".
#pragma once

#include <string>
#include <system_error>

namespace wick {

std::string io_error_text(int errno_value);
// Errors of the system and generic categories get the errno form; others
// their own message.
std::string io_error_text(const std::error_code& code);

}  // namespace wick
