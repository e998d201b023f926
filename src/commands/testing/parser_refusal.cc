#include "commands/testing/parser_refusal.h"

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"

namespace wick {

void expect_parser_refusals(const std::vector<ParserRefusal>& rows) {
  // No server is configured: a refused line must end before any request.
  WickctlRunner wickctl;
  for (const ParserRefusal& row : rows) {
    SCOPED_TRACE(row.name);
    const RunResult r = wickctl.run(row.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(row.err_start)) << r.err;
  }
}

}  // namespace wick
