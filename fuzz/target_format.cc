// The format of a target-set reference ("{name}" fields, "{{" and "}}" for
// braces): an accepted format, written back with its braces doubled, reads
// as the same pieces; literals are never empty and never adjacent.
#include <string>

#include "checks/target_set_use.h"
#include "fuzz_check.h"

namespace {

std::string format_text(const std::vector<wick::FormatPiece>& pieces) {
  std::string out;
  for (const wick::FormatPiece& piece : pieces) {
    if (piece.kind == wick::FormatPiece::Kind::Field) {
      out += "{" + piece.text + "}";
      continue;
    }
    for (char c : piece.text) {
      out += c;
      if (c == '{' || c == '}') out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pieces = wick::parse_target_format(wick::fuzz::input_text(data, size));
  if (!pieces) {
    FUZZ_CHECK(!pieces.error().to_string().empty());
    return 0;
  }
  bool has_field = false;
  for (std::size_t i = 0; i < pieces->size(); ++i) {
    const wick::FormatPiece& piece = (*pieces)[i];
    if (piece.kind == wick::FormatPiece::Kind::Field) {
      has_field = true;
      continue;
    }
    FUZZ_CHECK(!piece.text.empty());
    if (i > 0) FUZZ_CHECK((*pieces)[i - 1].kind == wick::FormatPiece::Kind::Field);
  }
  FUZZ_CHECK(has_field);
  auto again = wick::parse_target_format(format_text(*pieces));
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *pieces);
  return 0;
}
