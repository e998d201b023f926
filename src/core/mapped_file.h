// A read-only mapping of a whole regular file, for reading it whole: its
// bytes without a copy in memory, its pages mapped from the page cache at
// once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace wick {

class MappedFile {
 public:
  // The mapping of a regular file that is not empty; nullopt for anything
  // else (a missing file, a pipe, a device, an empty file), for a file
  // larger than `max_bytes` and when the mapping fails, where the caller
  // reads the file instead (and refuses it past its bound).
  static std::optional<MappedFile> open(const std::filesystem::path& path,
                                        std::size_t max_bytes = static_cast<std::size_t>(-1));

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }
  std::string_view text() const { return {static_cast<const char*>(data_), size_}; }

 private:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}

  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace wick
