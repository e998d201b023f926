// Turning a Chrome DevTools Recorder recording into a Journey spec file: the
// generated script replays the recording through the journey API, and what a
// recording cannot tell (wait conditions, assertions, passwords, resource
// hosts, runners) comes back as warnings and TODO comments in the script.
// Offline and pure: reads no file, writes none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace wick {

struct ChromeImportOptions {
  std::string name;                     // the Journey's object name; also names the file
  std::string owner;                    // owning team
  std::optional<std::string> interval;  // duration text; "5m" when absent
  std::optional<Json> selector;         // runner selector in object form
};

// A recorded input that the script types as a literal.
struct TypedValue {
  std::uint32_t line = 0;    // 1-based script line of the app.fill call
  std::uint64_t length = 0;  // Unicode scalar values of the recorded value
  std::string selector;      // the input's selector as script text
};

// JSON form: exactly the members line, selector and length.
Json typed_value_json(const TypedValue& value);

struct ChromeImport {
  std::string path;                   // "journeys/<name>.toml"
  std::string file;                   // canonical spec file text
  std::vector<std::string> warnings;  // in the order they arose
  std::vector<TypedValue> typed_values;
  std::uint32_t dropped_passwords = 0;
};

class ChromeImportError final : public ErrorCause {
 public:
  enum class Kind { Recording, Journey };

  static ChromeImportError recording(std::string message) {
    return ChromeImportError(Kind::Recording, std::move(message));
  }
  static ChromeImportError journey(std::string message) { return ChromeImportError(Kind::Journey, std::move(message)); }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // "invalid recording: {}" or "invalid journey: {}".
  std::string message() const override;

 private:
  ChromeImportError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

// The file's path and canonical text, or an Error whose cause is a
// ChromeImportError. Never throws.
Result<ChromeImport> import_chrome_recording(const ChromeImportOptions& options, const Json& recording);

}  // namespace wick
