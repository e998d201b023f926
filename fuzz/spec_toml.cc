// Spec files: the TOML reader stays within its limits on any text, and the
// canonical text of an accepted document is a fixed point: read again, it
// holds the same document and is written as the same bytes.
#include "core/json.h"
#include "fuzz_check.h"
#include "spec/canonical_toml.h"
#include "spec/source_comments.h"
#include "spec/spec_document.h"
#include "spec/toml_reader.h"

namespace {

struct Canonical {
  wick::Json value;
  std::string text;
};

std::optional<Canonical> canonical(std::string_view text) {
  auto toml = wick::read_spec_toml(text);
  if (!toml) return std::nullopt;
  auto document = wick::read_spec_document(*toml);
  if (!document) return std::nullopt;
  wick::Json value = wick::document_to_value(*document);
  std::string written = wick::write_canonical_spec(value, document->kind, wick::collect_source_comments(text));
  return Canonical{std::move(value), std::move(written)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto once = canonical(wick::fuzz::input_text(data, size));
  if (!once) return 0;
  auto twice = canonical(once->text);
  FUZZ_CHECK(twice.has_value());
  FUZZ_CHECK(twice->value == once->value);
  FUZZ_CHECK(twice->text == once->text);
  return 0;
}
