/*
 * Stores and looks up what the parser found for one command, with the chosen subcommand's result
 * owned below it, so a parsed command line is a chain of Matches. Lookups by an unknown or absent
 * id give an empty result, not an error.
 */
#include "grammar/matches.h"

#include <charconv>

namespace wick {

// Holds a Matches by value, which needs the complete class, so the header only declares it.
struct Matches::Sub {
  std::string name;
  Matches matches;
};

// Defaulted here and not in the header, because destroying or moving sub_ needs Sub complete.
Matches::Matches() = default;
Matches::~Matches() = default;
Matches::Matches(Matches&&) noexcept = default;
Matches& Matches::operator=(Matches&&) noexcept = default;

// Copies the whole chain: copying a Sub copies its Matches, which comes back here for the next
// level down.
Matches::Matches(const Matches& other) : args_(other.args_) {
  if (other.sub_) sub_ = std::make_unique<Sub>(*other.sub_);
}

Matches& Matches::operator=(const Matches& other) {
  if (this != &other) {
    args_ = other.args_;
    sub_ = other.sub_ ? std::make_unique<Sub>(*other.sub_) : nullptr;
  }
  return *this;
}

bool Matches::contains(std::string_view id) const { return args_.find(id) != args_.end(); }

bool Matches::given(std::string_view id) const {
  auto it = args_.find(id);
  return it != args_.end() && it->second.source == ValueSource::kCommandLine;
}

std::optional<std::string> Matches::get_one(std::string_view id) const {
  auto it = args_.find(id);
  if (it == args_.end() || it->second.values.empty()) return std::nullopt;
  return it->second.values.front();
}

std::vector<std::string> Matches::get_many(std::string_view id) const {
  auto it = args_.find(id);
  if (it == args_.end()) return {};
  return it->second.values;
}

// An absent argument gives nullopt, which compares unequal to "true".
bool Matches::get_flag(std::string_view id) const { return get_one(id) == "true"; }

namespace {

template <class T>
std::optional<T> parse_number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const char* begin = text->data();
  const char* end = begin + text->size();
  // std::from_chars refuses a leading plus, so "+5" is read from the 5.
  if (begin != end && *begin == '+') ++begin;
  T value{};
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int64_t> Matches::get_i64(std::string_view id) const {
  return parse_number<std::int64_t>(get_one(id));
}

std::optional<std::uint64_t> Matches::get_u64(std::string_view id) const {
  return parse_number<std::uint64_t>(get_one(id));
}

const std::string* Matches::subcommand_name() const { return sub_ ? &sub_->name : nullptr; }

const Matches* Matches::subcommand_matches() const { return sub_ ? &sub_->matches : nullptr; }

void Matches::set_subcommand(std::string name, Matches matches) {
  sub_ = std::make_unique<Sub>(Sub{std::move(name), std::move(matches)});
}

}  // namespace wick
