#include "importers/read_input_file.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/bounded_read.h"
#include "core/io_error.h"
#include "core/unicode.h"

namespace wick {

namespace {

enum class ByteOrder { little, big };

// The order a UTF-16 byte order mark at the start gives, if there is one.
// Neither mark begins valid UTF-8.
std::optional<ByteOrder> utf16_order(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return ByteOrder::little;
  if (bytes.starts_with("\xFE\xFF")) return ByteOrder::big;
  return std::nullopt;
}

// UTF-16 after its byte order mark as UTF-8; a surrogate without its pair
// and a last byte without its pair are refused, as the Beats' loader
// refuses them.
Result<std::string> utf16_to_utf8(std::string_view bytes, ByteOrder order) {
  bytes.remove_prefix(2);
  if (bytes.size() % 2 != 0) return Error("UTF-16 text whose last character is cut short");
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(order == ByteOrder::big ? (first << 8) | second : (second << 8) | first);
  };
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    char32_t c = unit(at);
    if (c >= 0xDC00 && c <= 0xDFFF) return Error("UTF-16 text with a low surrogate that follows no high one");
    if (c >= 0xD800 && c <= 0xDBFF) {
      const char32_t low = at + 2 < bytes.size() ? unit(at + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) return Error("UTF-16 text with a high surrogate that no low one follows");
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    append_utf8(text, c);
  }
  return text;
}

}  // namespace

Result<std::string> input_file_text(std::string bytes, Utf16Files utf16) {
  if (is_valid_utf8(bytes)) return bytes;
  const std::optional<ByteOrder> order = utf16_order(bytes);
  if (!order) return Error("stream did not contain valid UTF-8");
  if (utf16 == Utf16Files::refused) return Error("UTF-16 text (by its byte order mark); save it as UTF-8");
  return utf16_to_utf8(bytes, *order);
}

Result<std::string> read_input_file(const std::filesystem::path& path, Utf16Files utf16) {
  auto fail = [&](Error error) { return std::move(error).context("reading " + path.string()); };
  auto bytes = read_file_within(path, kAgentConfigFileLimit);
  if (!bytes) return fail(std::move(bytes).error());
  auto text = input_file_text(std::move(bytes).value(), utf16);
  if (!text) return fail(std::move(text).error());
  return text;
}

Result<std::vector<std::filesystem::path>> list_input_dir(
    const std::filesystem::path& dir, const std::function<bool(const std::filesystem::path&)>& keep) {
  std::error_code ec;
  // An input path that is a FIFO, a device or a socket: say what it is not.
  if (auto status = std::filesystem::status(dir, ec); !ec && std::filesystem::exists(status) &&
                                                      !std::filesystem::is_directory(status) &&
                                                      !std::filesystem::is_regular_file(status)) {
    return Error("not a regular file or a directory").context("reading " + dir.string());
  }
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return Error(io_error_text(ec)).context("reading " + dir.string());
  std::vector<std::filesystem::path> kept;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (keep(it->path())) kept.push_back(it->path());
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace wick
