/*
 * Builds up an error's context messages and prints them. Messages are appended as the error
 * travels up, so both readers walk outer_ backwards, then add the root and the typed cause's own
 * causes.
 */
#include "core/error.h"

namespace wick {

Error::Error(std::string message) : root_(std::move(message)) {}

Error& Error::context(std::string message) & {
  outer_.push_back(std::move(message));
  return *this;
}

// Returns the same object, not a new one, so a reference to the result must not outlive it.
Error&& Error::context(std::string message) && {
  outer_.push_back(std::move(message));
  return std::move(*this);
}

std::vector<std::string> Error::chain() const {
  std::vector<std::string> out(outer_.rbegin(), outer_.rend());
  out.push_back(root_);
  if (cause_) {
    for (std::string& c : cause_->causes()) out.push_back(std::move(c));
  }
  return out;
}

std::string Error::to_string() const {
  std::string out;
  for (auto it = outer_.rbegin(); it != outer_.rend(); ++it) {
    out += *it;
    out += ": ";
  }
  out += root_;
  if (cause_) {
    for (const std::string& c : cause_->causes()) {
      out += ": ";
      out += c;
    }
  }
  return out;
}

}  // namespace wick
