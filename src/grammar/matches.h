// The result of parsing a command line: the values of one command's
// arguments and, below it, the chosen subcommand's own result.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wick {

enum class ValueSource { kCommandLine, kEnvironment, kDefault };

class Matches {
 public:
  struct Values {
    std::vector<std::string> values;
    ValueSource source = ValueSource::kCommandLine;
  };

  Matches();
  ~Matches();
  Matches(const Matches& other);
  Matches& operator=(const Matches& other);
  Matches(Matches&&) noexcept;
  Matches& operator=(Matches&&) noexcept;

  // Present: given, or filled from the environment or a default.
  bool contains(std::string_view id) const;
  // Given on the command line.
  bool given(std::string_view id) const;
  std::optional<std::string> get_one(std::string_view id) const;
  // Every value in command-line order; empty when absent.
  std::vector<std::string> get_many(std::string_view id) const;
  // A flag: true only when given.
  bool get_flag(std::string_view id) const;
  // An integer argument, already checked against its range by the parser.
  std::optional<std::int64_t> get_i64(std::string_view id) const;
  std::optional<std::uint64_t> get_u64(std::string_view id) const;

  // The chosen subcommand, when one was given.
  const std::string* subcommand_name() const;
  const Matches* subcommand_matches() const;

  // Filled by the parser.
  Values& slot(const std::string& id) { return args_[id]; }
  const std::map<std::string, Values, std::less<>>& args() const { return args_; }
  void set_subcommand(std::string name, Matches matches);

 private:
  struct Sub;
  std::map<std::string, Values, std::less<>> args_;
  std::unique_ptr<Sub> sub_;
};

}  // namespace wick
