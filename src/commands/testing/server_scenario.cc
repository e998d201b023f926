/*
 * Runs the wickctl binary once per row against a scripted server and compares status, output and
 * requests. The routes, environment, standard input and files must be in place before the run; the
 * recorded requests are read after it. Method and target are compared for the whole run first, and
 * only when those lists agree are bodies and headers checked request by request.
 */
#include "commands/testing/server_scenario.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "core/json.h"

namespace wick {
namespace {

std::string with_dir(std::string text, const std::string& dir) {
  // The search resumes after the inserted text, so a directory is never expanded again. With dir
  // "/tmp/x", "{dir}/a {dir}/b" has its first 5 characters replaced, goes on from position 6 and
  // ends as "/tmp/x/a /tmp/x/b".
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size())) {
    text.replace(at, 5, dir);
  }
  return text;
}

void expect_request(const RecordedRequest& got, const ExpectedRequest& want) {
  EXPECT_EQ(got.method + " " + got.target, want.line);
  if (want.json_body) {
    const std::optional<Json> got_body = parse_json(got.body);
    const std::optional<Json> want_body = parse_json(*want.json_body);
    // A row whose own body does not parse fails with its own message, so it is not mistaken for a
    // wrong request. This leaves expect_request only; the row's later requests are still checked.
    ASSERT_TRUE(want_body) << "the row's body is not JSON: " << *want.json_body;
    EXPECT_TRUE(got_body && *got_body == *want_body) << want.line << " sent " << got.body;
  }
  // Compared inside EXPECT_TRUE so that a failure prints the size and not the raw bytes.
  if (want.raw_body) EXPECT_TRUE(got.body == *want.raw_body) << want.line << " sent " << got.body.size() << " bytes";
  for (const auto& [name, value] : want.headers) {
    const std::optional<std::string> header = got.header(name);
    // "*" still needs the header to be present and not empty.
    if (value == "*") {
      EXPECT_TRUE(header && !header->empty()) << want.line << ": no " << name;
    } else {
      // A missing header is an empty optional, which equals no value, so it fails here too.
      EXPECT_EQ(header, value) << want.line << ": header " << name;
    }
  }
}

}  // namespace

Scenario parser_refusal(std::string name, std::vector<std::string> args, std::string err_start) {
  return {.name = std::move(name), .args = std::move(args), .err = std::move(err_start), .status = 2,
          .err_is_prefix = true};
}

void expect_scenarios(const std::vector<Scenario>& rows) {
  for (const Scenario& row : rows) {
    SCOPED_TRACE(row.name);
    // Server and runner are made anew for each row, so requests and files from one row cannot
    // reach the next.
    TestServer server;
    for (const ScriptedRoute& route : row.replies) server.on(route.method, route.target, route.replies);
    WickctlRunner wickctl;
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", "wkt_scenario");
    wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    wickctl.set_working_directory(wickctl.dir());
    wickctl.set_stdin(row.stdin);
    for (const auto& [path, content] : row.files) {
      // A file may lie in nested directories, which have to exist before it is written.
      std::filesystem::create_directories((wickctl.dir() / path).parent_path());
      WickctlRunner::write_file(wickctl.dir() / path, content);
    }

    const RunResult result = wickctl.run(row.args);
    const std::string dir = wickctl.dir().string();
    EXPECT_EQ(result.status, row.status) << result.err;
    EXPECT_EQ(result.out, with_dir(row.out, dir));
    if (row.err_is_prefix) {
      EXPECT_TRUE(result.err.starts_with(with_dir(row.err, dir))) << result.err;
    } else {
      EXPECT_EQ(result.err, with_dir(row.err, dir));
    }

    const std::vector<RecordedRequest> sent = server.requests();
    std::vector<std::string> sent_lines;
    for (const RecordedRequest& r : sent) sent_lines.push_back(r.method + " " + r.target);
    std::vector<std::string> want_lines;
    for (const ExpectedRequest& r : row.requests) want_lines.push_back(r.line);
    EXPECT_EQ(sent_lines, want_lines);
    // Pairing by index needs lists of equal length and order. On a mismatch, already reported
    // above, the loop goes on to the next row.
    if (sent_lines != want_lines) continue;
    for (std::size_t i = 0; i < sent.size(); ++i) expect_request(sent[i], row.requests[i]);
  }
}

}  // namespace wick
