// `trust-anchor` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// The first scenario fixes the request body: the file's text goes into `ca_pem` with its newline
// kept, and the two options not given are sent as null. The second lists no exchanges, since the
// file is read before the request is made; its error names the path joined to the working
// directory.
TEST(TrustAnchorScenarios, ThroughTheBinary) {
  run_scenarios({
      {.name = "trust-anchor create reads the file relative to the working directory",
       .args = {"trust-anchor", "create", "corp", "--ca-cert", "ca.pem"},
       .files = {{"ca.pem", "PEM\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/trust-anchors",
                      .json_body = R"({"ca_pem":"PEM\n","crl_url":null,"host_mapping":null,"name":"corp"})",
                      .reply = json_reply(201, R"({"id":"ta-1"})")}},
       .out = "created trust anchor corp (ta-1)\n"},
      {.name = "trust-anchor create with a missing file sends nothing",
       .args = {"trust-anchor", "create", "corp", "--ca-cert", "nope.pem"},
       .err = "error: {dir}/nope.pem: No such file or directory (os error 2)\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
