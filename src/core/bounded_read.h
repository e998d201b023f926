// Reading a small file that the user names (a certificate, a key, a CA
// bundle) within a bound, so that a device without end (/dev/zero) or a
// FIFO nobody writes to cannot hold the command or fill memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/error.h"

namespace wick {

// Certificate, key and CA files: far above any real PEM bundle.
inline constexpr std::size_t kPemFileLimit = std::size_t{1} << 20;

// The refusal of a file past the bound: "file is larger than 1 MiB".
class FileTooLarge final : public ErrorCause {
 public:
  explicit FileTooLarge(std::size_t limit) : limit_(limit) {}
  std::string message() const override;

 private:
  std::size_t limit_;
};

// The whole file, refused with FileTooLarge once it passes `max_bytes`.
// Opening never waits: a FIFO without a writer reads as empty. Other
// failures are the system's text alone.
Result<std::string> read_file_within(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace wick
