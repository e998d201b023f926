/*
 * Reads a file in three layers, each built on the one before: raw bytes under a size limit, then
 * checked UTF-8 text, then a parsed JSON document. The byte layer reports failures without the
 * path, and the text and JSON layers put it in front.
 */
#include "commands/arg_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/bounded_read.h"
#include "core/json.h"
#include "core/unicode.h"
#include "output/byte_stream.h"

namespace wick {
namespace {

Error path_error(const std::string& path, const std::string& message) {
  return Error(path + ": " + message);
}

}  // namespace

Result<std::string> read_file_bytes(const std::string& path, std::size_t max_bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return system_error(errno);
  std::string bytes;
  // One allocation of the right size for a regular file, so that a large
  // file is never held twice while the text grows.
  struct stat info {};
  if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    // Subtracting avoids the overflow that adding n could cause, and cannot wrap because bytes
    // never exceeds the limit. With a limit of 100000, a first chunk of 65536 leaves 34464, so a
    // second chunk of 34465 is refused.
    if (n > max_bytes - bytes.size()) return Error(FileTooLarge(max_bytes));
    bytes.append(buffer, n);
    // A short count means end of file or a read error; ferror below tells them apart.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get())) return system_error(errno);
  return bytes;
}

Result<std::string> read_text_file(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return path_error(path, bytes.error().to_string());
  if (!is_valid_utf8(*bytes)) return path_error(path, "stream did not contain valid UTF-8");
  return std::move(bytes).value();
}

Result<Json> read_json_file(const std::string& path) {
  WICK_ASSIGN(std::string text, read_text_file(path));
  auto value = parse_json(text);
  // parse_json gives no reason for a refusal, so the text is handed to json_refusal for the
  // wording.
  if (!value) return path_error(path, json_refusal(text));
  return std::move(*value);
}

}  // namespace wick
