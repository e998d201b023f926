// What the importers share: the options an import command hands them, the
// parts of one layer they collect, the finished layer, and the two errors of
// the import path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace wick {

struct ImportOptions {
  std::string owner = "admins";
  std::string prefix = "layers/imported";
  std::optional<Json> selector;  // object form; absent selects every host
  std::int64_t precedence = 400;
};

// One layer as an importer collected it, before it is written.
struct LayerParts {
  std::string name;
  std::string path;
  std::string source;
  std::vector<std::string> warnings;
  std::string agent_kind;
  Json spec = Json::object();
  Json instances = Json::object();
};

struct ExtraFile {
  std::string path;
  std::string content;
};

// One finished layer: its file text and what the import report shows.
struct ImportedLayer {
  std::string source;
  std::string path;
  std::string content;
  std::vector<std::string> instances;  // sorted in byte order
  std::vector<ExtraFile> files;
  std::vector<std::string> secrets;
  std::vector<std::string> warnings;
};

// An import input that does not parse.
class ParseError final : public ErrorCause {
 public:
  ParseError(std::optional<std::uint32_t> line, std::string message)
      : line_(line), message_(std::move(message)) {}
  std::optional<std::uint32_t> line() const { return line_; }
  std::string message() const override { return message_; }

 private:
  std::optional<std::uint32_t> line_;
  std::string message_;
};

// A layer that cannot be written as TOML.
class NotToml final : public ErrorCause {
 public:
  explicit NotToml(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  std::string message() const override { return "not representable as TOML: " + text_; }

 private:
  std::string text_;
};

}  // namespace wick
