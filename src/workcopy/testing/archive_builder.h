// Builds tar archives and gzip streams for tests, including broken ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wick::testing {

struct TarEntry {
  std::string name;
  std::string data;
  char type = '0';
  std::string prefix{};    // the ustar prefix field
  bool gnu_magic = false;  // "ustar  " instead of "ustar\0" "00"
  // Written in the size field in place of data.size() when set.
  std::int64_t size_field = -1;
};

class TarBuilder {
 public:
  TarBuilder& add(const TarEntry& entry);
  TarBuilder& file(const std::string& name, const std::string& data) { return add({name, data}); }
  // A GNU long-name record for the next member.
  TarBuilder& long_name(const std::string& name);
  // A PAX extended header ('x') with these "key=value" records.
  TarBuilder& pax(const std::string& key, const std::string& value, char type = 'x');
  // The bytes without the two zero blocks at the end.
  const std::string& bytes() const { return out_; }
  // The archive with its end marker.
  std::string finish() const { return out_ + std::string(1024, '\0'); }

 private:
  std::string out_;
};

// A complete 512-byte header for the entry, checksum filled in.
std::string tar_header(const TarEntry& entry);

// Recomputes the checksum of the header block at `offset` of a tar text,
// after a test changed the header.
void fix_checksum(std::string& tar, std::size_t offset = 0);

// One gzip member holding `data`. Level 0 stores the data as it is, so that
// a test can find and change its bytes inside the stream.
std::string gzip(const std::string& data, int level = 1);

}  // namespace wick::testing
