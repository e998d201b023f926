// The metadata of every spec document: name, owner, description, labels.
//
// Metadata is read without key paths: the document reader puts "metadata: "
// in front of the message of a failure.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct Metadata {
  std::string name;
  std::string owner;
  std::optional<std::string> description;
  std::map<std::string, std::string> labels;

  friend bool operator==(const Metadata&, const Metadata&) = default;
};

// An object by key, an array by position (name, owner, description, labels);
// any other value is refused as "struct Metadata".
Result<Metadata> dispatch_metadata_value(Json value);

// `name` and `owner` always, `description` when set, `labels` when not empty.
Json serialize_metadata(const Metadata& metadata);

}  // namespace wick
