#include "workcopy/tar_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/text.h"
#include "workcopy/gzip_reader.h"

namespace wick {
namespace {

constexpr std::size_t kBlock = 512;
// Where an old GNU header, or one of its sparse extension blocks, says that
// another extension block follows.
constexpr std::size_t kSparseExtendedFlag = 482;
constexpr std::size_t kExtensionExtendedFlag = 504;

Error truncated() { return Error("archive is truncated"); }

std::uint64_t padded(std::uint64_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

// A NUL-terminated field.
std::string field_text(const char* block, std::size_t offset, std::size_t length) {
  const char* start = block + offset;
  const char* end = static_cast<const char*>(std::memchr(start, '\0', length));
  return std::string(start, end ? end : start + length);
}

// An octal number field: blanks and NULs around the digits.
Result<std::uint64_t> octal_field(const char* block, std::size_t offset, std::size_t length, std::string_view what) {
  std::string_view text(block + offset, length);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
  std::uint64_t value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && is_octal_digit(text[digits])) {
    if (value >> 61) return Error("tar: " + std::string(what) + " out of range");
    value = value * 8 + static_cast<std::uint64_t>(text[digits] - '0');
    ++digits;
  }
  for (char c : text.substr(digits)) {
    if (c != ' ' && c != '\0') return Error("tar: invalid " + std::string(what) + " in header");
  }
  return value;
}

// The size field: octal, or GNU base-256 when the first byte's high bit is
// set (a negative base-256 value is refused).
Result<std::uint64_t> size_field(const char* block) {
  constexpr std::size_t kOffset = 124, kLength = 12;
  const auto first = static_cast<unsigned char>(block[kOffset]);
  if (!(first & 0x80)) return octal_field(block, kOffset, kLength, "size");
  if (first & 0x40) return Error("tar: negative size in header");
  std::uint64_t value = first & 0x3f;
  for (std::size_t i = 1; i < kLength; ++i) {
    if (value >> 56) return Error("tar: size out of range");
    value = (value << 8) | static_cast<unsigned char>(block[kOffset + i]);
  }
  return value;
}

Status check_checksum(const char* block) {
  WICK_ASSIGN(std::uint64_t stored, octal_field(block, 148, 8, "checksum"));
  std::uint64_t unsigned_sum = 0;
  std::int64_t signed_sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    const char c = (i >= 148 && i < 156) ? ' ' : block[i];
    unsigned_sum += static_cast<unsigned char>(c);
    signed_sum += static_cast<signed char>(c);
  }
  // Some old writers summed signed bytes.
  if (stored == unsigned_sum || static_cast<std::int64_t>(stored) == signed_sum) return {};
  return Error("tar: header checksum mismatch");
}

bool is_zero_block(const char* block) {
  return std::all_of(block, block + kBlock, [](char c) { return c == '\0'; });
}

struct PaxValues {
  std::optional<std::string> path;
  std::optional<std::uint64_t> size;
  // GNU tar's PAX form of a sparse file: "GNU.sparse." records on what
  // looks like a regular file, whose own name is made up
  // (".../GNUSparseFile.0/NAME") in the forms that keep the real one in
  // "GNU.sparse.name".
  bool sparse = false;
  std::optional<std::string> sparse_name;

  bool any() const { return path || size || sparse; }
};

// "<length> <key>=<value>\n" records.
Result<PaxValues> parse_pax(std::string_view text) {
  PaxValues values;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos || space == 0 || space > 20) return Error("tar: malformed PAX record");
    std::uint64_t length = 0;
    for (char c : text.substr(0, space)) {
      if (c < '0' || c > '9') return Error("tar: malformed PAX record");
      length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (length <= space + 1 || length > text.size() || text[length - 1] != '\n') {
      return Error("tar: malformed PAX record");
    }
    const std::string_view record = text.substr(space + 1, length - space - 2);
    text.remove_prefix(length);
    const std::size_t eq = record.find('=');
    if (eq == std::string_view::npos) return Error("tar: malformed PAX record");
    const std::string_view key = record.substr(0, eq);
    const std::string_view value = record.substr(eq + 1);
    if (key == "path") {
      values.path = std::string(value);
    } else if (key == "size") {
      std::uint64_t size = 0;
      if (value.empty() || value.size() > 19) return Error("tar: invalid PAX size");
      for (char c : value) {
        if (c < '0' || c > '9') return Error("tar: invalid PAX size");
        size = size * 10 + static_cast<std::uint64_t>(c - '0');
      }
      values.size = size;
    } else if (key.starts_with("GNU.sparse.")) {
      values.sparse = true;
      if (key == "GNU.sparse.name") values.sparse_name = std::string(value);
    }
  }
  return values;
}

}  // namespace

Status TarReader::read_block(char* block) {
  std::size_t got = 0;
  while (got < kBlock) {
    WICK_ASSIGN(std::size_t n, source_.read(block + got, kBlock - got));
    if (n == 0) return truncated();
    got += n;
  }
  return {};
}

Status TarReader::skip_sparse_extensions(const char* header) {
  bool more = header[kSparseExtendedFlag] != '\0';
  char block[kBlock];
  while (more) {
    WICK_TRY(read_block(block));
    more = block[kExtensionExtendedFlag] != '\0';
  }
  return {};
}

Result<std::string> TarReader::read_data(std::uint64_t size) {
  std::string data(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    WICK_ASSIGN(std::size_t n, source_.read(data.data() + got, data.size() - got));
    if (n == 0) return truncated();
    got += n;
  }
  WICK_TRY(skip_data(padded(size) - size));
  return data;
}

Status TarReader::skip_data(std::uint64_t size) {
  char scratch[8192];
  while (size > 0) {
    WICK_ASSIGN(std::size_t n,
                source_.read(scratch, static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof scratch))));
    if (n == 0) return truncated();
    size -= n;
  }
  return {};
}

Result<std::optional<TarMember>> TarReader::next() {
  std::optional<std::string> long_name;
  PaxValues pax;
  char block[kBlock];
  for (;;) {
    WICK_TRY(read_block(block));
    if (is_zero_block(block)) {
      if (long_name || pax.any()) return Error("tar: extended header without a member");
      // The marker's second block must be there too; like other readers,
      // its content is not looked at.
      WICK_TRY(read_block(block));
      return std::optional<TarMember>();
    }
    WICK_TRY(check_checksum(block));
    WICK_ASSIGN(std::uint64_t size, size_field(block));
    const char type = block[156];
    if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
      if (size > max_member_) {
        return Error("tar: name record larger than " + std::to_string(max_member_) + " bytes");
      }
      WICK_ASSIGN(std::string data, read_data(size));
      if (type == 'L') {
        long_name = field_text(data.data(), 0, data.size());
      } else if (type == 'x') {
        WICK_ASSIGN(PaxValues values, parse_pax(data));
        if (values.path) pax.path = std::move(values.path);
        if (values.size) pax.size = values.size;
        pax.sparse = pax.sparse || values.sparse;
        if (values.sparse_name) pax.sparse_name = std::move(values.sparse_name);
      }
      continue;
    }

    TarMember member;
    member.type = type;
    if (pax.path) {
      member.name = std::move(*pax.path);
    } else if (long_name) {
      member.name = std::move(*long_name);
    } else {
      member.name = field_text(block, 0, 100);
      // Only the POSIX form keeps a name prefix there; GNU uses the field
      // for other things.
      if (std::memcmp(block + 257, "ustar\0", 6) == 0) {
        const std::string prefix = field_text(block, 345, 155);
        if (!prefix.empty()) member.name = prefix + "/" + member.name;
      }
    }
    if (pax.size) size = *pax.size;
    if (size > max_member_) {
      return Error("tar: member larger than " + std::to_string(max_member_) + " bytes");
    }
    if (pax.sparse) {
      // Its data holds the stored regions, after the sparse map in the
      // newer form.
      member.type = 'S';
      if (pax.sparse_name) member.name = std::move(*pax.sparse_name);
      WICK_TRY(skip_data(padded(size)));
    } else if (member.is_regular()) {
      WICK_ASSIGN(member.data, read_data(size));
    } else if (type == 'S') {
      // The size field counts the stored data regions only.
      WICK_TRY(skip_sparse_extensions(block));
      WICK_TRY(skip_data(padded(size)));
    } else if (type != '1' && type != '2' && type != '3' && type != '4' && type != '5' && type != '6') {
      // Links, devices, directories and FIFOs carry no data whatever their
      // size field says; every other kind keeps its data after the header.
      WICK_TRY(skip_data(padded(size)));
    }
    return std::optional<TarMember>(std::move(member));
  }
}

}  // namespace wick
