#include "spec/toml_tree.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>
#include <variant>
#include <vector>

#include "core/unicode.h"
#include "spec/line_ending_backslash.h"

namespace wick {
namespace {

// The parser needs about 160 bytes of stack per byte of a text made of
// dotted segments (160 MiB for 1 MiB); reserve with a wide margin, in
// proportion, so that everyday files do not reserve hundreds of MiB.
constexpr std::size_t kParseStackBase = std::size_t{8} << 20;
constexpr std::size_t kParseStackPerTextByte = 512;
// A text parses on the calling thread when that thread has at least this much
// stack left beyond the same allowance per byte: starting a thread for each
// of the thousands of small files of a spec tree costs more than the parsing.
constexpr std::size_t kInlineStackReserve = std::size_t{1} << 20;

// The lowest address of this thread's stack, looked up once per thread (for
// the main thread the C library reads the process's memory map); 0 when
// unknown.
std::uintptr_t stack_floor() {
  thread_local const std::uintptr_t floor = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::uintptr_t{0};
    void* low = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
    pthread_attr_destroy(&attr);
    return known ? reinterpret_cast<std::uintptr_t>(low) : std::uintptr_t{0};
  }();
  return floor;
}

bool fits_this_stack(std::size_t text_bytes) {
  const std::uintptr_t floor = stack_floor();
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (floor == 0 || here <= floor) return false;
  const std::size_t left = here - floor;
  return left > kInlineStackReserve && (left - kInlineStackReserve) / kParseStackPerTextByte > text_bytes;
}

// Empties tables and arrays one level at a time, so that destroying the
// remaining nodes never recurses.
void dismantle(toml::table&& root) {
  std::vector<std::variant<toml::table, toml::array>> pending;
  pending.emplace_back(std::move(root));
  while (!pending.empty()) {
    auto container = std::move(pending.back());
    pending.pop_back();
    auto take = [&](toml::node& child) {
      if (auto* table = child.as_table()) {
        pending.emplace_back(std::move(*table));
      } else if (auto* array = child.as_array()) {
        pending.emplace_back(std::move(*array));
      }
    };
    if (auto* table = std::get_if<toml::table>(&container)) {
      for (auto&& [key, child] : *table) take(child);
    } else {
      for (auto& child : std::get<toml::array>(container)) take(child);
    }
  }
}

struct ParseJob {
  std::string_view text;
  const std::function<void(const toml::table&)>* visit;
  const std::function<void(const TomlSyntaxError&)>* refused;
  std::exception_ptr thrown;
};

void run_parse(ParseJob& job) {
  toml::table root;
  try {
    root = toml::parse(job.text);
  } catch (const toml::parse_error& error) {
    TomlSyntaxError syntax{std::string(error.description()), error.source().begin};
    (*job.refused)(syntax);
    return;
  }
  keep_blanks_after_line_ending_backslash(root, job.text);
  (*job.visit)(root);
  dismantle(std::move(root));
}

// An exception leaving a thread's function ends the process with an abort;
// it is carried to the calling thread instead, which can report it.
void* parse_thread(void* arg) {
  auto& job = *static_cast<ParseJob*>(arg);
  try {
    run_parse(job);
  } catch (...) {
    job.thrown = std::current_exception();
  }
  return nullptr;
}

}  // namespace

SourceOffsets::SourceOffsets(std::string_view text) : text_(text) {
  // The parser skips a byte-order mark without counting it as a column.
  line_starts_.push_back(text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') line_starts_.push_back(i + 1);
  }
}

std::size_t SourceOffsets::offset(const toml::source_position& position) const {
  if (position.line == 0) return 0;
  if (position.line > line_starts_.size()) return text_.size();
  std::size_t at = line_starts_[position.line - 1];
  for (std::uint32_t column = 1; column < position.column && at < text_.size(); ++column) {
    ++at;
    while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

std::optional<std::uint32_t> syntax_error_line(std::string_view text, const TomlSyntaxError& error) {
  if (error.begin.line == 0) return std::nullopt;
  const std::size_t offset = SourceOffsets(text).offset(error.begin);
  return 1 + static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

void visit_parsed_toml(std::string_view text, const std::function<void(const toml::table&)>& visit,
                       const std::function<void(const TomlSyntaxError&)>& refused) {
  ParseJob job{text, &visit, &refused, nullptr};
  if (fits_this_stack(text.size())) {
    run_parse(job);
    return;
  }
  const std::size_t stack_bytes = kParseStackBase + text.size() * kParseStackPerTextByte;
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
                 pthread_create(&thread, &attr, parse_thread, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    // Parsing on this thread's smaller stack could overflow it; refuse.
    refused(TomlSyntaxError{"cannot start the TOML parser: out of resources", {}});
    return;
  }
  pthread_join(thread, nullptr);
  if (job.thrown) std::rethrow_exception(job.thrown);
}

}  // namespace wick
