// The records of Journey documents: a scripted check run in a browser or a
// desktop app, with the runners that run it and the secrets it may use.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"
#include "spec/record_table.h"
#include "spec/selector_value.h"

namespace wick {

struct Viewport {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};
const RecordTable& record_table(RecordTag<Viewport>);

struct Browser {
  std::string startUrl;
  std::vector<std::string> allowHosts;
  std::optional<Viewport> viewport;
  friend bool operator==(const Browser&, const Browser&) = default;
};
const RecordTable& record_table(RecordTag<Browser>);

struct Desktop {
  std::string app;
  friend bool operator==(const Desktop&, const Desktop&) = default;
};
const RecordTable& record_table(RecordTag<Desktop>);

// The name of a Secret spec object.
struct SecretRef {
  std::string secretRef;
  friend bool operator==(const SecretRef&, const SecretRef&) = default;
};
const RecordTable& record_table(RecordTag<SecretRef>);

struct Journey {
  std::string interval;
  std::string timeout;
  Selector selector;
  std::optional<Browser> browser;
  std::optional<Desktop> desktop;
  std::map<std::string, SecretRef> secrets;  // script name to secret
  std::string script;
  bool evidence = true;
  friend bool operator==(const Journey&, const Journey&) = default;
};
const RecordTable& record_table(RecordTag<Journey>);

// Entry: a failure carries a SpecReadError (record_reader.h).
Result<Journey> deserialize_journey(Json value);
Json serialize_journey(const Journey& journey);

}  // namespace wick
