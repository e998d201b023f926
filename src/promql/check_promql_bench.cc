// Times check_promql on an expression at the spec reader's string limit and
// on one nested to the parser's depth bound.
#include <chrono>
#include <cstdio>
#include <string>

#include "promql/check_promql.h"
#include "promql/parser.h"

namespace {

constexpr std::size_t kSpecStringLimit = 262'144;

// Thousands of operators and matchers, just under the limit.
std::string wide_expression() {
  const std::string term =
      "rate(errors_total{job=~\"api|web\", env!=\"dev\"}[5m]) > on (host) group_left () "
      "max by (host) (max_over_time(limit{template=\"t\"}[5m]))";
  std::string text = term;
  while (text.size() + term.size() + 4 < kSpecStringLimit) text += " or " + term;
  return text;
}

std::string nested_expression() {
  std::string text;
  for (int i = 0; i + 1 < wick::promql::kMaxNesting; ++i) text += "abs(";
  text += "x";
  for (int i = 0; i + 1 < wick::promql::kMaxNesting; ++i) text += ")";
  return text;
}

void run(const char* name, const std::string& text, int rounds) {
  auto start = std::chrono::steady_clock::now();
  bool ok = true;
  for (int i = 0; i < rounds; ++i) ok = ok && !wick::check_promql(text).has_value();
  std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%-32s %8zu bytes  %9.3f ms per check  %s\n", name, text.size(), elapsed.count() / rounds,
              ok ? "accepted" : "REFUSED");
}

}  // namespace

int main() {
  run("check_promql wide", wide_expression(), 20);
  run("check_promql nested", nested_expression(), 2000);
  // Twice the text takes about twice the time: parsing stays linear.
  std::string half = wide_expression().substr(0, wide_expression().size() / 2);
  half = half.substr(0, half.rfind(" or "));
  run("check_promql wide, half", half, 20);
  return 0;
}
