// Error values with a chain of context messages.
//
// Operations return Result<T> (or Status for no value). An Error holds its
// root message, optionally a typed cause (UsageError, ApiError, PluginError,
// ...), and the context messages added on the way up, outermost first.
// Printed, the chain is joined with ": " after "error: ".
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace wick {

// Base of the program's own failure types, so that the main body can find
// them under any amount of context.
class ErrorCause {
 public:
  virtual ~ErrorCause() = default;
  // The cause's own one-line text.
  virtual std::string message() const = 0;
  // The texts of what caused it in turn, printed after its own text.
  virtual std::vector<std::string> causes() const { return {}; }
};

class Error {
 public:
  explicit Error(std::string message);

  template <class Cause>
  requires std::derived_from<Cause, ErrorCause>
  explicit Error(Cause cause) : cause_(std::make_shared<const Cause>(std::move(cause))) { root_ = cause_->message(); }

  // Adds an outer context message ("reading {path}").
  Error& context(std::string message) &;
  Error&& context(std::string message) &&;

  // The messages, outermost first, then the root message and the texts of
  // the typed cause's own causes.
  std::vector<std::string> chain() const;
  // The root message alone.
  const std::string& root_message() const { return root_; }
  // The chain joined with ": ".
  std::string to_string() const;

  // The typed cause at the bottom of the chain, when it is a T.
  template <class T>
  const T* cause() const {
    return dynamic_cast<const T*>(cause_.get());
  }

 private:
  std::string root_;
  std::shared_ptr<const ErrorCause> cause_;
  std::vector<std::string> outer_;  // innermost first
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& { return std::get<1>(v_); }
  Error&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : e_(std::make_shared<Error>(std::move(error))) {}

  bool ok() const { return !e_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const& { return *e_; }
  Error&& error() && { return std::move(*e_); }

 private:
  std::shared_ptr<Error> e_;
};

using Status = Result<void>;

}  // namespace wick

// Returns the error of a failed Status or Result from the enclosing function.
#define WICK_TRY(expr)                                                 \
  do {                                                                 \
    auto wick_try_result_ = (expr);                                    \
    if (!wick_try_result_) return std::move(wick_try_result_).error(); \
  } while (0)

#define WICK_CONCAT_INNER_(a, b) a##b
#define WICK_CONCAT_(a, b) WICK_CONCAT_INNER_(a, b)

// WICK_ASSIGN(auto x, f()); declares x from a successful Result or returns its error.
#define WICK_ASSIGN(lhs, expr) WICK_ASSIGN_IMPL_(WICK_CONCAT_(wick_assign_, __LINE__), lhs, expr)
#define WICK_ASSIGN_IMPL_(tmp, lhs, expr)  \
  auto tmp = (expr);                       \
  if (!tmp) return std::move(tmp).error(); \
  lhs = std::move(tmp).value()
