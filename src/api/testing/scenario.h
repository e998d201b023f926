// Black-box scenarios: the real wickctl against a scripted TestServer, one
// table row per command line, run as WickctlRunner runs the program (in
// the sanitizer build, most rows run its body inside the test program).
//
// A row gives the command line, its standard input and files, the exchanges
// with the server (each the request expected and the reply scripted for it,
// in the order they must happen, and no others), and the expected standard
// output, standard error and exit status. In the expected texts and the
// arguments, "{server}" stands for the server's URL and "{dir}" for the
// working directory the command runs in (where the row's files are). In
// the expected standard error, "{seconds}" stands for a time the client
// measured, such as the 1.5 of "tried 3 times over 1.5 s".
//
//   run_scenarios({
//       {.name = "one host",
//        .args = {"host", "show", "web 1"},
//        .exchanges = {{.target = "/api/v1/hosts/web%201",
//                       .reply = json_reply(200, R"({"name":"web 1"})")}},
//        .out = "NAME: web 1\n"},
//       {.name = "create, checked body and headers",
//        .args = {"zone", "create", "dmz", "--cidr", "10.0.0.0/8"},
//        .exchanges = {{.method = "POST", .target = "/api/v1/network-zones",
//                       .json_body = R"({"cidr":"10.0.0.0/8","name":"dmz"})",
//                       .headers = {{"idempotency-key", kAnyValue}},
//                       .reply = json_reply(201, "{}")}},
//        .out = "created zone dmz\n"},
//   });
//
// The client runs with WICKCTL_SERVER, WICKCTL_TOKEN (kScenarioToken) and
// WICKCTL_CA_CERT set for the server, in a fresh temporary HOME.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/testing/test_server.h"

namespace wick {

// The API token every scenario runs with.
inline constexpr const char* kScenarioToken = "wkt_scenario";
// As a header's expected value: present, with any value.
inline constexpr const char* kAnyValue = "\x01any";

// A header of the request, named without ASCII case: with exactly this
// value (or kAnyValue), or, with nullopt, absent.
struct ExpectedHeader {
  std::string name;
  std::optional<std::string> value;
};

// One request the client must send, and the server's reply to it.
struct Exchange {
  std::string method = "GET";
  // Path and query, byte for byte as sent.
  std::string target;
  // The body as JSON, compared as values written compactly (members in key
  // order, number kinds kept: 1 and 1.0 differ). At most one of the two
  // bodies is set; with neither the request must have no body.
  std::optional<std::string> json_body = std::nullopt;
  // The body byte for byte.
  std::optional<std::string> raw_body = std::nullopt;
  std::vector<ExpectedHeader> headers = {};
  ScriptedReply reply = json_reply(200, "{}");
};

// A file written under the working directory before the run.
struct ScenarioFile {
  std::filesystem::path path;
  std::string content;
};

struct Scenario {
  std::string name;
  std::vector<std::string> args;
  std::string stdin_text = "";
  std::vector<ScenarioFile> files = {};
  // Variables set (or, with nullopt, removed) on top of the scenario's own.
  std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
  std::vector<Exchange> exchanges = {};
  std::string out = "";
  std::string err = "";
  int status = 0;
  // Standard output goes to this file instead ("/dev/full" for a failing
  // write, "{dir}/NAME" for one a check reads); `out` is then not compared.
  std::optional<std::filesystem::path> stdout_path = std::nullopt;
  // The run starts with standard output closed; `out` is then not compared.
  bool stdout_closed = false;
  // The run starts with standard output open for reading only; `out` is
  // then not compared.
  bool stdout_read_only = false;
  // Standard output is a pipe whose reader has gone (EPIPE on every write);
  // `out` is then not compared.
  bool stdout_reader_gone = false;
  // Standard output is a pseudo-terminal (raw: no line-end translation);
  // `out` is what it showed.
  bool stdout_terminal = false;
  // What the files cannot make, made in the working directory before the
  // run (links, directories, modes).
  std::function<void(const std::filesystem::path& dir)> prepare_dir = {};
  // Further checks of the working directory after the run.
  std::function<void(const std::filesystem::path& dir)> check_dir = {};
};

// Runs each row on a fresh server and a fresh temporary directory and
// reports every difference as a test failure naming the row.
void run_scenarios(const std::vector<Scenario>& rows);
void run_scenario(const Scenario& row);

// A body as a JSON expectation compares it: the value written compactly,
// or "(not JSON) " and the bytes.
std::string compact_json_body(const std::string& body);

// Every "{server}" and "{dir}" of `text` replaced.
std::string expand_scenario_text(std::string text, const std::string& server, const std::string& dir);

}  // namespace wick
