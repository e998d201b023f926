/*
 * Assembles tar archives in memory and compresses data into a gzip stream. TarBuilder appends to
 * one string: add() puts a header from tar_header() before the padded data. long_name() and pax()
 * go through add() too, so call them right before adding the member they describe.
 */
#include "workcopy/testing/archive_builder.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace wick::testing {
namespace {

void put(std::string& block, std::size_t offset, const std::string& text, std::size_t length) {
  std::memcpy(block.data() + offset, text.data(), std::min(text.size(), length));
}

// Zero-pads to width - 1 digits: octal(0644, 8) gives 0000644, and the field's last byte stays the
// NUL already in the block. The width is a minimum; a bigger value comes out longer and put() cuts
// what passes the field's end.
std::string octal(std::uint64_t value, std::size_t width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
  return buffer;
}

std::string padded(const std::string& data) {
  std::string out = data;
  // Rounds up to whole blocks: 0 stays 0, 1 becomes 512, 513 becomes 1024.
  out.resize((data.size() + 511) / 512 * 512, '\0');
  return out;
}

}  // namespace

std::string tar_header(const TarEntry& entry) {
  std::string block(512, '\0');
  put(block, 0, entry.name, 100);
  put(block, 100, octal(0644, 8), 8);
  put(block, 108, octal(0, 8), 8);
  put(block, 116, octal(0, 8), 8);
  const std::uint64_t size = entry.size_field >= 0 ? static_cast<std::uint64_t>(entry.size_field) : entry.data.size();
  put(block, 124, octal(size, 12), 12);
  put(block, 136, octal(0, 12), 12);
  block[156] = entry.type;
  if (entry.gnu_magic) {
    put(block, 257, std::string("ustar  \0", 8), 8);
  } else {
    // The literal is split because \000 would be read as one octal escape; the explicit 8 keeps
    // the NUL from ending the string.
    put(block, 257,
        std::string("ustar\0"
                    "00",
                    8),
        8);
    put(block, 345, entry.prefix, 155);
  }
  fix_checksum(block);
  return block;
}

void fix_checksum(std::string& tar, std::size_t offset) {
  // The sum is taken with its own field read as eight spaces, so this must come before the loop.
  std::memset(tar.data() + offset + 148, ' ', 8);
  unsigned sum = 0;
  for (std::size_t i = 0; i < 512; ++i) sum += static_cast<unsigned char>(tar[offset + i]);
  put(tar, offset + 148, octal(sum, 7), 7);
  tar[offset + 154] = '\0';
  tar[offset + 155] = ' ';
}

TarBuilder& TarBuilder::add(const TarEntry& entry) {
  out_ += tar_header(entry);
  out_ += padded(entry.data);
  return *this;
}

TarBuilder& TarBuilder::long_name(const std::string& name) {
  return add({"././@LongLink", name + std::string(1, '\0'), 'L', "", true});
}

TarBuilder& TarBuilder::pax(const std::string& key, const std::string& value, char type) {
  const std::string body = " " + key + "=" + value + "\n";
  // The length counts its own digits: a 9-byte body starts at 10, but two digits make 11, where
  // the loop stops.
  std::size_t length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length) ++length;
  return add({"PaxHeader", std::to_string(length) + body, type});
}

std::string gzip(const std::string& data, int level) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip wrapper.
  if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace wick::testing
