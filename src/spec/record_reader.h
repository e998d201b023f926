// Entry points of spec record reading: a typed record, a list of text or a
// map out of a spec value, with the key path of the first failure.
//
//   auto policy = deserialize_spec_value<RolloutPolicy>(spec);
//   if (!policy) {
//     // policy.error().to_string() is the error text, such as
//     //   stages[1]: missing field `name`
//     // and policy.error().cause<SpecReadError>() holds the message and
//     // the path apart.
//   }
//
// The error text is the path, ": " and the message, or the message alone
// when the failure lies at the value handed in (path "."). Callers put their
// own context in front ("spec: ..."). Reading never changes the caller's
// value; no partial result is returned.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "spec/read_path.h"
#include "spec/record_table.h"

namespace wick {

// The failure of an entry: the failing step's message and the key path
// recorded for it. Its message() is the error text.
class SpecReadError : public ErrorCause {
 public:
  SpecReadError(std::string step_message, ErrorPath path)
      : step_message_(std::move(step_message)), path_(std::move(path)) {}

  const std::string& step_message() const { return step_message_; }
  const ErrorPath& path() const { return path_; }
  std::string message() const override;

 private:
  std::string step_message_;
  ErrorPath path_;
};

// Reads a T (a record, or a list or map of records and values) out of
// `value`, which it takes over. A failure carries a SpecReadError.
template <class T>
Result<T> deserialize_spec_value(Json value) {
  PathRecorder recorder;
  ReadPosition root = ReadPosition::root();
  auto result = read_tracked<T>(std::move(value), root, recorder);
  if (result) return result;
  return Error(SpecReadError(std::move(result).error().root_message(), recorder.take_path()));
}

// The text form: reads from a copy of `value`; the error's to_string() is
// the error text.
template <class T>
Result<T> from_value(const Json& value) {
  return deserialize_spec_value<T>(Json(value));
}

Result<std::vector<std::string>> from_value_string_list(const Json& value);
Result<std::map<std::string, std::string>> from_value_string_map(const Json& value);

}  // namespace wick
