// Command lines the parser refuses, checked through the real binary: status
// 2, nothing on standard output, and the first lines of the error (the
// usage and help lines after it follow the grammar and are not pinned).
#pragma once

#include <string>
#include <vector>

namespace wick {

struct ParserRefusal {
  std::string name;
  std::vector<std::string> args;
  // The beginning of standard error.
  std::string err_start;
};

inline ParserRefusal parser_refusal(std::string name, std::vector<std::string> args, std::string err_start) {
  return {std::move(name), std::move(args), std::move(err_start)};
}

void expect_parser_refusals(const std::vector<ParserRefusal>& rows);

}  // namespace wick
