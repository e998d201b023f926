// The records of Secret documents. A secret object never holds the secret's
// value: it says who may receive it, its minimum assurance, constraints on
// its values and an outside source of its value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"
#include "spec/record_enums.h"
#include "spec/record_table.h"
#include "spec/selector_value.h"

namespace wick {

struct SecretSource {
  std::string connection;
  std::string path;
  std::optional<std::string> key;
  friend bool operator==(const SecretSource&, const SecretSource&) = default;
};
const RecordTable& record_table(RecordTag<SecretSource>);

struct SecretConstraints {
  Charset charset = Charset::Any;
  std::optional<std::uint32_t> maxLength;
  friend bool operator==(const SecretConstraints&, const SecretConstraints&) = default;
};
const RecordTable& record_table(RecordTag<SecretConstraints>);

struct Secret {
  Assurance minAssurance = Assurance::Low;
  Selector grant;  // who may receive the secret
  std::optional<SecretConstraints> constraints;
  std::optional<SecretSource> source;
  friend bool operator==(const Secret&, const Secret&) = default;
};
const RecordTable& record_table(RecordTag<Secret>);

// Entry: a failure carries a SpecReadError (record_reader.h).
Result<Secret> deserialize_secret(Json value);
Json serialize_secret(const Secret& secret);

}  // namespace wick
