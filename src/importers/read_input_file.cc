#include "importers/read_input_file.h"

#include <algorithm>
#include <system_error>

#include "core/bounded_read.h"
#include "core/io_error.h"
#include "core/unicode.h"

namespace wick {

Result<std::string> read_input_file(const std::filesystem::path& path) {
  auto fail = [&](Error error) { return std::move(error).context("reading " + path.string()); };
  auto bytes = read_file_within(path, kAgentConfigFileLimit);
  if (!bytes) return fail(std::move(bytes).error());
  if (!is_valid_utf8(*bytes)) return fail(Error("stream did not contain valid UTF-8"));
  return std::move(bytes).value();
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
