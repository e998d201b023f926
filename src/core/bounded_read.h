// Reading a local file within a bound fitting its kind, so that a device
// without end (/dev/zero), a FIFO fed without end, a sparse file of
// gigabytes or a FIFO nobody writes to can neither hold the command nor
// fill memory. The bounds are far above any real file of each kind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/error.h"

namespace wick {

// Certificate, key and CA files.
inline constexpr std::size_t kPemFileLimit = std::size_t{1} << 20;
// A host's settings files that enrollment edits or reads back: environment
// files, logstash.yml, the `--out` file of `--reuse`.
inline constexpr std::size_t kHostSettingsFileLimit = std::size_t{4} << 20;
// A host's group file, which a directory service can make long.
inline constexpr std::size_t kGroupFileLimit = std::size_t{16} << 20;
// Agent configuration files that an import reads.
inline constexpr std::size_t kAgentConfigFileLimit = std::size_t{16} << 20;
// Files named as a command's input (request bodies, secret values, programs,
// events, journey scripts and recordings), the size of the largest reply.
inline constexpr std::size_t kCommandFileLimit = std::size_t{64} << 20;

// The refusal of a file past the bound: "file is larger than 1 MiB".
class FileTooLarge final : public ErrorCause {
 public:
  explicit FileTooLarge(std::size_t limit) : limit_(limit) {}
  std::string message() const override;

 private:
  std::size_t limit_;
};

// The whole file, refused with FileTooLarge once it passes `max_bytes`;
// memory never holds more than the bound and one read's worth. Opening
// never waits: a FIFO without a writer reads as empty. Other failures are
// the system's text alone.
Result<std::string> read_file_within(const std::filesystem::path& path, std::size_t max_bytes);

// As read_file_within, or nothing when no file is at `path` (a dangling
// link counts as none); any other failure stays one.
Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace wick
