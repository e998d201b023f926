/*
 * Runs one command line of a family in process and compares what it did with a FamilyCase. The
 * line passes through the family look-up, a `wickctl` grammar holding just that family, the
 * parser, the family's reader and its run function. Each case gets its own fake server context, so
 * replies, requests and output do not carry over between cases.
 */
#include "commands/testing/family_line.h"

#include <gtest/gtest.h>

#include "cli/family_table.h"
#include "commands/framework/command_context.h"
#include "commands/testing/fake_server_context.h"
#include "core/json.h"
#include "core/testing/variables.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/parser.h"

namespace wick {

Result<int> run_family_line(const CommandContext& ctx, std::string_view command, const std::vector<std::string>& args) {
  const CommandFamily* family = find_family(command);
  if (!family) return Error("no family for " + std::string(command));
  CommandDef root("wickctl");
  root.subcommand(top_command_def(*family));
  // The parser starts from the root, so the command name goes in front: "tenant" with {"show"}
  // becomes {"tenant", "show"}.
  std::vector<std::string> line = {std::string(command)};
  line.insert(line.end(), args.begin(), args.end());
  WICK_ASSIGN(Matches matches, parse_command_line(root, line, no_variables));
  WICK_ASSIGN(std::any record, family->read(*matches.subcommand_matches()));
  return family->run(ctx, record);
}

void check_family_case(std::string_view command, const FamilyCase& c) {
  FakeServerContext f;
  f.ctx.json = c.json;
  if (!c.cwd.empty()) f.ctx.cwd = c.cwd;
  for (const auto& [status, body] : c.replies) f.fake->reply(static_cast<std::uint16_t>(status), body);
  Result<int> result = run_family_line(f.ctx, command, c.args);
  if (c.error.empty()) {
    // A wrong outcome ends the check here, before requests and output are compared.
    ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    EXPECT_EQ(*result, c.status) << c.name;
  } else {
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().to_string(), c.error) << c.name;
  }
  EXPECT_EQ(f.requests(), c.requests) << c.name;
  std::vector<std::string> bodies;
  for (const ApiRequest& r : f.fake->sent()) {
    // Bodies are parsed and dumped again, so spacing does not count. A request without a body adds
    // nothing, while an empty body adds "".
    if (r.body) bodies.push_back(r.body->empty() ? "" : parse_json(*r.body)->dump());
  }
  EXPECT_EQ(bodies, c.bodies) << c.name;
  EXPECT_EQ(f.out.text(), c.out) << c.name;
  EXPECT_EQ(f.err.text(), c.err) << c.name;
}

}  // namespace wick
