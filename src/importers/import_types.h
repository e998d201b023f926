// What the importers share: the options an import command hands them, the
// parts of one layer they collect, the finished layer, and the two errors of
// the import path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
  // What the refusal of a layer beyond a spec file's size or key limit
  // advises, when the importer knows a way around it.
  std::string over_limit_advice;
};

// The advice of an importer that makes one layer of each input file.
inline constexpr std::string_view kSmallerFilesAdvice = "import a directory of smaller files";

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
  // The input files the layer was made from, where its source may not name
  // them below the input (a layer of a directory's component files, named
  // after the directory; a file of a telegraf.d imported itself, named as
  // from the directory above it); empty where it does.
  std::vector<std::string> input_files = {};
};

// An import input that does not parse.
class ImportParseError final : public ErrorCause {
 public:
  ImportParseError(std::optional<std::uint32_t> line, std::string message)
      : line_(line), message_(std::move(message)) {}
  std::optional<std::uint32_t> line() const { return line_; }
  std::string message() const override { return message_; }

 private:
  std::optional<std::uint32_t> line_;
  std::string message_;
};

// A layer the working copy's own check would refuse: it holds a value a
// spec file cannot hold, or is beyond a spec file's limits.
class LayerRefused final : public ErrorCause {
 public:
  explicit LayerRefused(std::string text) : text_(std::move(text)) {}
  std::string message() const override { return text_; }

 private:
  std::string text_;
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
