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

// The failure of a call into the operating system: its text is
// io_error_text's, and the errno value stays for a caller that advises
// the operator on what to mend.
class SystemFailure final : public ErrorCause {
 public:
  explicit SystemFailure(int errno_value) : errno_value_(errno_value) {}
  std::string message() const override { return io_error_text(errno_value_); }
  int errno_value() const { return errno_value_; }

 private:
  int errno_value_;
};

// The system's text for an errno value, as every I/O failure is reported:
// a SystemFailure.
Error system_error(int errno_value);

// Writes all of `bytes` to the descriptor, going on after interrupts.
Status write_all_fd(int fd, std::string_view bytes);

}  // namespace wick
