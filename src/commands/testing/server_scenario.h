// Black-box rows for the server commands: the real wickctl binary run
// against the scripted HTTPS server, with its requests and output compared
// exactly.
//
//   expect_scenarios({
//       {.name = "hosts without options",
//        .args = {"hosts"},
//        .replies = {{"GET", "/api/v1/hosts?limit=1000", {json_reply(200, R"({"items":[]})")}}},
//        .requests = {{"GET /api/v1/hosts?limit=1000"}},
//        .out = "NAME  KIND  OWNER  LAST SEEN  LABELS\n"},
//   });
//
// "{dir}" in `out` and `err` stands for the run's directory, which is also
// the working directory and where `files` are written.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/testing/test_server.h"

namespace wick {

struct ExpectedRequest {
  // "METHOD target", the target byte for byte as sent.
  std::string line;
  // The body as a JSON value: members, types and nulls must match.
  std::optional<std::string> json_body = std::nullopt;
  // The body byte for byte.
  std::optional<std::string> raw_body = std::nullopt;
  // Headers that must be present with these values; the value "*" accepts
  // any value.
  std::vector<std::pair<std::string, std::string>> headers = {};
};

struct ScriptedRoute {
  std::string method;
  std::string target;
  std::vector<ScriptedReply> replies;
};

struct Scenario {
  std::string name;
  std::vector<std::string> args;
  std::vector<ScriptedRoute> replies = {};
  // Every request the run makes, in order; nothing else may be sent.
  std::vector<ExpectedRequest> requests = {};
  std::string out = {};
  std::string err = {};
  int status = 0;
  std::string stdin = {};
  // Relative path to contents, written before the run.
  std::map<std::string, std::string> files = {};
  // `err` need only begin the standard error (a parser error's first
  // line, before the usage and help lines).
  bool err_is_prefix = false;
};

// A command line the parser refuses: status 2, nothing sent or printed on
// standard output, standard error beginning with `err_start`.
Scenario parser_refusal(std::string name, std::vector<std::string> args, std::string err_start);

// Runs each row on a fresh server and checks it, naming the row in every
// failure.
void expect_scenarios(const std::vector<Scenario>& rows);

}  // namespace wick
