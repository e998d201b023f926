/*
 * Takes a spec file's path and text through a fixed chain: path check, UTF-8 check, TOML parse,
 * document read, rule check, then canonical output. Later stages build on earlier ones, so a
 * failure before the rules returns at once with a single diagnostic, while rule findings are
 * returned together. No state is kept between calls. canonical_spec_text goes through the same
 * chain and keeps just the text.
 */
#include "checks/spec_file.h"

#include <algorithm>
#include <optional>

#include "checks/diagnostic_builders.h"
#include "checks/spec_rules.h"
#include "core/json.h"
#include "core/unicode.h"
#include "spec/canonical_toml.h"
#include "spec/source_comments.h"
#include "spec/toml_reader.h"

namespace wick {
namespace {

// The offset of the first byte that does not begin a well-formed UTF-8
// sequence (no overlong forms, surrogates or code points past U+10FFFF).
std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
  std::size_t i = 0;
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  while (i < text.size()) {
    unsigned char lead = byte(i);
    std::size_t length = 0;
    // Bounds for the second byte; later ones take 0x80 to 0xbf. The narrowed cases shut out
    // overlong forms (E0 80 80), surrogates (ED A0 80 would be U+D800) and values past the limit
    // (F4 90 80 80 would be U+110000).
    unsigned char low = 0x80, high = 0xbf;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    } else {
      return i;
    }
    // A sequence cut short by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      unsigned char c = byte(i + k);
      unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xbf;
      if (c < lo || c > hi) return i;
    }
    i += length;
  }
  return std::nullopt;
}

std::vector<Diagnostic> one(std::string_view code, std::string message, std::string_view path,
                            std::optional<std::uint32_t> line = std::nullopt) {
  Diagnostic diagnostic = new_diagnostic_in_file(code, message, path);
  diagnostic.line = line;
  return {std::move(diagnostic)};
}

}  // namespace

bool is_valid_spec_path(std::string_view path) {
  constexpr std::string_view kSuffix = ".toml";
  // The lower bound also keeps the subtraction on the next line from wrapping when a path is
  // shorter than the suffix.
  if (path.size() < 5 || path.size() > 1024) return false;
  if (path.substr(path.size() - kSuffix.size()) != kSuffix || path[0] == '/') return false;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = path.find('/', start);
    std::string_view segment = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // The emptiness test catches "a//b.toml" and has to precede the read of `segment[0]`. The dot
    // test refuses "." and ".." as well as a bare ".toml".
    if (segment.empty() || segment[0] == '.') return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // Paths are ASCII as a rule: their bytes are the characters.
  if (std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::none_of(path.begin(), path.end(), [](char c) { return c == '\\' || is_control_character(c); });
  }
  // Decoded so that the test sees whole code points instead of the bytes that encode them.
  for (char32_t c : decode_utf8(path)) {
    if (c == '\\' || is_control_character(c)) return false;
  }
  return true;
}

Checked<SpecFile> load_spec_file(std::string_view path, std::string_view text) {
  if (!is_valid_spec_path(path)) {
    return one("spec.invalid_path", "invalid spec path " + quoted(path), path);
  }
  if (auto bad = first_invalid_utf8(text)) {
    auto line = static_cast<std::uint32_t>(1 + std::count(text.begin(), text.begin() + *bad, '\n'));
    return one("spec.syntax", "file is not UTF-8 text", path, line);
  }
  Result<Json> value = read_spec_toml(text);
  if (!value) {
    // The cause is null when the error carries no SpecTomlError; the finding then has no line.
    const auto* cause = value.error().cause<SpecTomlError>();
    return one("spec.syntax", value.error().to_string(), path, cause ? cause->line() : std::nullopt);
  }
  Result<SpecDocument> document = read_spec_document(*value);
  if (!document) return one("spec.schema", document.error().to_string(), path);
  std::vector<Diagnostic> findings = check_spec_rules(path, *document);
  if (!findings.empty()) {
    // Stable, so findings with equal messages, such as two guardrail ones, keep the order the
    // rules gave them.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.message < b.message; });
    return findings;
  }
  // Has to run before `document` is moved from below. The comments are collected from the source
  // text.
  std::string canonical =
      write_canonical_spec(document_to_value(*document), document->kind, collect_source_comments(text));
  return SpecFile{std::move(document).value(), std::string(path), std::move(canonical)};
}

Checked<std::string> canonical_spec_text(std::string_view path, std::string_view text) {
  Checked<SpecFile> file = load_spec_file(path, text);
  if (auto* accepted = std::get_if<SpecFile>(&file)) return std::move(accepted->text);
  return std::get<std::vector<Diagnostic>>(std::move(file));
}

}  // namespace wick
