// The records of Usage documents: which hosts collect software usage, how
// often, on which port, the products to recognise, what becomes of apps
// that match none, and the web domains to count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"
#include "spec/record_table.h"
#include "spec/selector_value.h"

namespace wick {

struct Product {
  std::string name;
  std::vector<std::string> match;  // patterns that recognise the product
  friend bool operator==(const Product&, const Product&) = default;
};
const RecordTable& record_table(RecordTag<Product>);

struct UsageApps {
  std::optional<std::string> unmapped;
  friend bool operator==(const UsageApps&, const UsageApps&) = default;
};
const RecordTable& record_table(RecordTag<UsageApps>);

struct UsageWeb {
  std::vector<std::string> domains;
  std::optional<std::string> idleThreshold;
  friend bool operator==(const UsageWeb&, const UsageWeb&) = default;
};
const RecordTable& record_table(RecordTag<UsageWeb>);

struct Usage {
  Selector selector;
  std::string interval;
  std::uint16_t port = 0;
  std::vector<Product> products;
  UsageApps apps;
  std::optional<UsageWeb> web;
  friend bool operator==(const Usage&, const Usage&) = default;
};
const RecordTable& record_table(RecordTag<Usage>);

// Entry: a failure carries a SpecReadError (record_reader.h).
Result<Usage> deserialize_usage(Json value);
Json serialize_usage(const Usage& usage);

}  // namespace wick
