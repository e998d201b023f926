/*
 * Pulls decompressed bytes out of a gzip member held in memory, through zlib's inflate. Each read
 * feeds input until some output appears or the member ends, and read_to_end repeats read until it
 * gives 0. Position and totals live in State, so calls continue from one another.
 */
#include "workcopy/gzip_reader.h"

#include <zlib.h>

#include <string>

namespace wick {

struct GzipReader::State {
  z_stream stream{};
  // A constructor cannot return an error, so read reports a failed start.
  bool initialised = false;
  bool finished = false;
  std::uint64_t produced = 0;
  std::uint64_t max_output = 0;
  std::string_view input;
};

GzipReader::GzipReader(std::string_view input, std::uint64_t max_output) : state_(std::make_unique<State>()) {
  state_->input = input;
  state_->max_output = max_output;
  // 16 + window bits: a gzip header and trailer, not a zlib one.
  state_->initialised = inflateInit2(&state_->stream, 16 + MAX_WBITS) == Z_OK;
  state_->stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  state_->stream.avail_in = 0;
}

GzipReader::~GzipReader() {
  if (state_->initialised) inflateEnd(&state_->stream);
}

Result<std::size_t> GzipReader::read(char* buffer, std::size_t size) {
  State& s = *state_;
  if (!s.initialised) return Error("gzip: cannot start the decompressor");
  if (s.finished || size == 0) return std::size_t{0};
  z_stream& z = s.stream;
  z.next_out = reinterpret_cast<Bytef*>(buffer);
  z.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
  const uInt wanted = z.avail_out;
  // inflate may use up header bytes and give no output; returning 0 then would look like the end.
  while (z.avail_out == wanted) {
    if (z.avail_in == 0 && !s.input.empty()) {
      // avail_in is a uInt, so large input goes in pieces: 2.5 GiB takes three.
      const std::size_t chunk = std::min<std::size_t>(s.input.size(), 1u << 30);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.input.data()));
      z.avail_in = static_cast<uInt>(chunk);
      s.input.remove_prefix(chunk);
    }
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      s.finished = true;
      break;
    }
    // Z_BUF_ERROR only means no progress; it is fatal once no input is left.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && s.input.empty()) {
      return Error("gzip: unexpected end of stream");
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      return Error(std::string("gzip: ") + (z.msg ? z.msg : "invalid compressed data"));
    }
  }
  const std::size_t got = wanted - z.avail_out;
  s.produced += got;
  // With a bound of 10, a total of 10 passes and 11 fails.
  if (s.produced > s.max_output) {
    return Error("gzip: more than " + std::to_string(s.max_output) + " bytes decompressed");
  }
  return got;
}

Status GzipReader::read_to_end() {
  char scratch[16384];
  for (;;) {
    WICK_ASSIGN(std::size_t n, read(scratch, sizeof scratch));
    if (n == 0) return {};
  }
}

}  // namespace wick
