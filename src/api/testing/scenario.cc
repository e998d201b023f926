/*
 * Plays table rows one at a time: it scripts the server, fills a working directory, runs the
 * command there, then compares the result and the requests the server recorded. The replies must
 * be scripted before the run, and the requests are read only after it has ended. The comparisons
 * are non-fatal expectations, so one run of a row can report several differences. Bodies and
 * headers are compared only when the list of request lines matches.
 */
#include "api/testing/scenario.h"

#include <map>
#include <regex>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

void replace_all(std::string& text, std::string_view from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that itself contains `from` is
  // not expanded again and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string request_line(const std::string& method, const std::string& target) { return method + " " + target; }

void check_request(const Exchange& want, const RecordedRequest& got) {
  const std::string what = request_line(want.method, want.target);
  if (want.json_body) {
    // Both sides are parsed and rewritten alike, so spacing and member order do not count. A body
    // that is not JSON keeps its bytes behind a prefix, which makes the failure readable.
    EXPECT_EQ(compact_json_body(got.body), compact_json_body(*want.json_body)) << "body of " << what;
  } else {
    // When the row sets neither body, this expects "", so an unexpected body fails.
    EXPECT_EQ(got.body, want.raw_body.value_or("")) << "body of " << what;
  }
  for (const ExpectedHeader& header : want.headers) {
    const std::optional<std::string> value = got.header(header.name);
    if (!header.value) {
      EXPECT_EQ(value, std::nullopt) << "header " << header.name << " of " << what;
    } else if (*header.value == kAnyValue) {
      EXPECT_NE(value, std::nullopt) << "header " << header.name << " of " << what;
    } else {
      EXPECT_EQ(value, header.value) << "header " << header.name << " of " << what;
    }
  }
}

// Scripts the replies: the exchanges of one method and target reply in
// their order.
void script(TestServer& server, const std::vector<Exchange>& exchanges) {
  // The replies are grouped first so that on() gets the whole list of a target in one call. GET
  // /a, POST /b, GET /a gives two entries, the one for GET /a with two replies. The order across
  // targets is lost here and is checked in run_scenario().
  std::map<std::pair<std::string, std::string>, std::vector<ScriptedReply>> replies;
  for (const Exchange& e : exchanges) replies[{e.method, e.target}].push_back(e.reply);
  for (auto& [key, list] : replies) server.on(key.first, key.second, std::move(list));
}

// The times the client measured ("over 1.5 s") as "{seconds}" where the
// expected text has that placeholder: how long the attempts took is not
// the test's to fix.
std::string with_measured_times(const std::string& actual, const std::string& expected) {
  if (expected.find("{seconds}") == std::string::npos) return actual;
  // "over 1.5 s" becomes "over {seconds} s". Only one decimal is matched, so "1.52 s" stays as it
  // is, and the \b leaves "1.5 seconds" alone.
  static const std::regex kSeconds("[0-9]+\\.[0-9] s\\b");
  return std::regex_replace(actual, kSeconds, "{seconds} s");
}

}  // namespace

std::string compact_json_body(const std::string& body) {
  auto value = parse_json(body);
  return value ? to_json_compact(*value) : "(not JSON) " + body;
}

std::string expand_scenario_text(std::string text, const std::string& server, const std::string& dir) {
  replace_all(text, "{server}", server);
  replace_all(text, "{dir}", dir);
  return text;
}

void run_scenario(const Scenario& row) {
  // Names the row in every failure reported until this function returns, including those from
  // check_request().
  SCOPED_TRACE("scenario: " + row.name);
  TestServer server;
  script(server, row.exchanges);

  WickctlRunner runner;
  const std::filesystem::path dir = runner.dir() / "work";
  std::filesystem::create_directories(dir);
  const auto expand = [&](const std::string& text) { return expand_scenario_text(text, server.url(), dir.string()); };
  for (const ScenarioFile& file : row.files) {
    const std::filesystem::path path = dir / file.path;
    std::filesystem::create_directories(path.parent_path());
    write_test_file(path, file.content);
  }
  // Called once the row's files exist, so it can link to them or change their modes.
  if (row.prepare_dir) row.prepare_dir(dir);
  runner.set_working_directory(dir);
  runner.set_env("WICKCTL_SERVER", server.url());
  runner.set_env("WICKCTL_TOKEN", kScenarioToken);
  runner.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
  // Applied after the three settings above, so a row can replace or remove any of them.
  for (const auto& [name, value] : row.env) runner.set_env(name, value ? std::optional(expand(*value)) : std::nullopt);
  runner.set_stdin(row.stdin_text);
  runner.set_stdout_path(row.stdout_path ? std::optional<std::filesystem::path>(expand(row.stdout_path->string()))
                                         : std::nullopt);
  runner.set_stdout_closed(row.stdout_closed);
  runner.set_stdout_read_only(row.stdout_read_only);
  runner.set_stdout_reader_gone(row.stdout_reader_gone);
  runner.set_stdout_terminal(row.stdout_terminal);

  std::vector<std::string> args;
  for (const std::string& arg : row.args) args.push_back(expand(arg));
  const RunResult result = runner.run(args);

  EXPECT_EQ(result.status, row.status) << "stderr: " << result.err;
  // A terminal run is still compared, since wait() fills `out` with what the terminal showed.
  if (!row.stdout_path && !row.stdout_closed && !row.stdout_read_only && !row.stdout_reader_gone) {
    EXPECT_EQ(result.out, expand(row.out)) << "standard output";
  }
  EXPECT_EQ(with_measured_times(result.err, row.err), expand(row.err)) << "standard error";

  const std::vector<RecordedRequest> got = server.requests();
  std::vector<std::string> got_lines, want_lines;
  for (const RecordedRequest& r : got) got_lines.push_back(request_line(r.method, r.target));
  for (const Exchange& e : row.exchanges) want_lines.push_back(request_line(e.method, e.target));
  // Comparing whole lists catches a missing, an extra and a misplaced request alike.
  EXPECT_EQ(got_lines, want_lines) << "requests in order";
  // Equal lists have equal lengths, so the index is valid for both and each exchange meets its own
  // request.
  if (got_lines == want_lines) {
    for (std::size_t i = 0; i < got.size(); ++i) check_request(row.exchanges[i], got[i]);
  }
  // `dir` lies inside the runner's temporary directory, so this must happen while `runner` is
  // alive.
  if (row.check_dir) row.check_dir(dir);
}

void run_scenarios(const std::vector<Scenario>& rows) {
  for (const Scenario& row : rows) run_scenario(row);
}

}  // namespace wick
