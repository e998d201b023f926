/*
 * Reads a Metadata from JSON and writes it back. An object is walked by key and an array by
 * position, but both pass each value to read_metadata_field, so a field obeys the same type rule
 * in either form. Reading stops at the first failure and returns its error without naming the
 * field it came from. Texts are moved out of the JSON as they are read, so the value is used up by
 * a read.
 */
#include "spec/metadata.h"

#include <array>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "spec/read_messages.h"
#include "spec/value_readers.h"

namespace wick {
namespace {

// The order is shared by the array form, the MetadataKey numbers and the list in the unknown-field
// message. Change it here and in the enum together, or values land in the wrong member.
constexpr std::array<std::string_view, 4> kMetadataKeys = {"name", "owner", "description", "labels"};
enum MetadataKey { kName, kOwner, kDescription, kLabels };

Result<std::string> metadata_text(Json&& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return std::move(value.get_ref<std::string&>());
}

Result<std::map<std::string, std::string>> visit_labels_table(Json&& value) {
  if (!value.is_object()) return invalid_type(value, "a map");
  std::map<std::string, std::string> labels;
  for (auto& [key, label] : value.get_ref<Json::object_t&>()) {
    WICK_ASSIGN(std::string text, metadata_text(std::move(label)));
    // The end hint makes inserts cheap when keys arrive in ascending order; in another order the
    // map is still right.
    labels.emplace_hint(labels.end(), key, std::move(text));
  }
  return labels;
}

Status read_metadata_field(Metadata& metadata, std::size_t key, Json&& value) {
  switch (key) {
    case kName: {
      WICK_ASSIGN(metadata.name, metadata_text(std::move(value)));
      break;
    }
    case kOwner: {
      WICK_ASSIGN(metadata.owner, metadata_text(std::move(value)));
      break;
    }
    case kDescription: {
      WICK_ASSIGN(metadata.description, value_to_opt_string(std::move(value)));
      break;
    }
    // Stands for kLabels: both callers pass an index below 4.
    default: {
      WICK_ASSIGN(metadata.labels, visit_labels_table(std::move(value)));
      break;
    }
  }
  return {};
}

Result<Metadata> visit_metadata_table(Json::object_t& members) {
  Metadata metadata;
  std::array<bool, 4> seen{};
  for (auto& [key, value] : members) {
    std::size_t index = 0;
    while (index < kMetadataKeys.size() && kMetadataKeys[index] != key) ++index;
    // An unknown key is reported ahead of a missing one, since the checks for `name` and `owner`
    // wait until the loop is done.
    if (index == kMetadataKeys.size()) return unknown_field(key, kMetadataKeys);
    WICK_TRY(read_metadata_field(metadata, index, std::move(value)));
    seen[index] = true;
  }
  if (!seen[kName]) return missing_field("name");
  if (!seen[kOwner]) return missing_field("owner");
  return metadata;
}

Result<Metadata> visit_metadata_array(Json::array_t& elements) {
  Metadata metadata;
  for (std::size_t i = 0; i < kMetadataKeys.size(); ++i) {
    if (i < elements.size()) {
      WICK_TRY(read_metadata_field(metadata, i, std::move(elements[i])));
    } else if (i == kName || i == kOwner) {
      // Here i equals the number of elements: [] stops at 0 and ["n"] at 1, so it serves as the
      // reported length.
      return invalid_length(i, struct_length_text("Metadata", kMetadataKeys.size()));
    }
  }
  // Checked last, so a bad element among the first four is reported before the surplus.
  if (elements.size() > kMetadataKeys.size()) return too_many_elements(elements.size());
  return metadata;
}

}  // namespace

Result<Metadata> dispatch_metadata_value(Json value) {
  if (value.is_object()) return visit_metadata_table(value.get_ref<Json::object_t&>());
  if (value.is_array()) return visit_metadata_array(value.get_ref<Json::array_t&>());
  return invalid_type(value, "struct Metadata");
}

Json serialize_metadata(const Metadata& metadata) {
  Json object = Json::object();
  object["name"] = metadata.name;
  object["owner"] = metadata.owner;
  // A description that is set but empty is still written, as "".
  if (metadata.description) object["description"] = *metadata.description;
  if (!metadata.labels.empty()) object["labels"] = metadata.labels;
  return object;
}

}  // namespace wick
