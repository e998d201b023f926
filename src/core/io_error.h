// The text of an operating-system error, as every I/O failure of the
// program reports it: "No such file or directory (os error 2)".
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "core/error.h"

namespace wick {

std::string io_error_text(int errno_value);
// Errors of the system and generic categories get the errno form; others
// their own message.
std::string io_error_text(const std::error_code& code);

// The system's text for an errno value, as every I/O failure is reported.
Error system_error(int errno_value);

// Writes all of `bytes` to the descriptor, going on after interrupts.
Status write_all_fd(int fd, std::string_view bytes);

}  // namespace wick
