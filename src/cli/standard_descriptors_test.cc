// A process started with a standard stream closed: the stream's number is
// held for it, so that output meant for it fails as a write instead of
// going into whatever file or socket would otherwise take that number.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

const char* const kClosedOutput = "error: writing to standard output: Bad file descriptor (os error 9)\n";
const char* const kFullOutput = "error: writing to standard output: No space left on device (os error 28)\n";

const std::string kEnrollmentTokenBody =
    R"({"agent_kind":"telegraf","expires_at":null,"host_kind":null,"labels":{},)"
    R"("max_uses":null,"mode":null,"name":"ci","owner":null,"requires_approval":false})";

TEST(StandardDescriptors, ClosedStandardOutputFailsTheWrite) {
  run_scenarios({
      {.name = "an offline command", .args = {"commands"}, .err = kClosedOutput, .status = 1, .stdout_closed = true},
  });
}

// A token the server makes is shown once: nothing is asked of the server
// when standard output cannot take it, and a write that fails once it is
// made names it, so that it can be revoked.
TEST(StandardDescriptors, OneTimeTokensAreNotMadeUnseen) {
  const Exchange token = {.method = "POST",
                          .target = "/api/v1/tokens",
                          .json_body = R"({"expires_at":null,"name":"ci","service_account_id":null})",
                          .reply = json_reply(201, R"({"token":"wkt_new","name":"ci","id":"k1"})")};
  const Exchange enrollment = {.method = "POST",
                               .target = "/api/v1/enrollment-tokens",
                               .json_body = kEnrollmentTokenBody,
                               .reply = json_reply(201, R"({"token":"wke_s","name":"ci","id":"e1"})")};
  const std::vector<std::string> create_token = {"token", "create", "ci"};
  const std::vector<std::string> create_enrollment = {"enrollment-token", "create", "ci", "--kind", "telegraf"};
  run_scenarios({
      {.name = "token create, standard output closed: no request",
       .args = create_token,
       .err = kClosedOutput,
       .status = 1,
       .stdout_closed = true},
      {.name = "token create, standard output read-only: no request",
       .args = create_token,
       .err = kClosedOutput,
       .status = 1,
       .stdout_read_only = true},
      {.name = "token create, standard output full: no request",
       .args = create_token,
       .err = kFullOutput,
       .status = 1,
       .stdout_path = "/dev/full"},
      {.name = "token create -o json, standard output closed: no request",
       .args = {"-o", "json", "token", "create", "ci"},
       .err = kClosedOutput,
       .status = 1,
       .stdout_closed = true},
      {.name = "token create, the write fails after the request: the token is named, even for a broken pipe",
       .args = create_token,
       .exchanges = {token},
       .err = "error: token k1 was created but not shown; revoke it with `wickctl token revoke k1`: "
              "writing to standard output: Broken pipe (os error 32)\n",
       .status = 1,
       .stdout_reader_gone = true},
      {.name = "token create -o json, the write fails after the request",
       .args = {"-o", "json", "token", "create", "ci"},
       .exchanges = {token},
       .err = "error: token k1 was created but not shown; revoke it with `wickctl token revoke k1`: "
              "writing to standard output: Broken pipe (os error 32)\n",
       .status = 1,
       .stdout_reader_gone = true},
      {.name = "enrollment-token create, standard output closed: no request",
       .args = create_enrollment,
       .err = kClosedOutput,
       .status = 1,
       .stdout_closed = true},
      {.name = "enrollment-token create, standard output read-only: no request",
       .args = create_enrollment,
       .err = kClosedOutput,
       .status = 1,
       .stdout_read_only = true},
      {.name = "enrollment-token create, standard output full: no request",
       .args = create_enrollment,
       .err = kFullOutput,
       .status = 1,
       .stdout_path = "/dev/full"},
      {.name = "enrollment-token create, the write fails after the request",
       .args = create_enrollment,
       .exchanges = {enrollment},
       .err = "error: enrollment token e1 was created but not shown; revoke it with "
              "`wickctl enrollment-token revoke e1`: writing to standard output: Broken pipe (os error 32)\n",
       .status = 1,
       .stdout_reader_gone = true},
  });
}

// A reader that went away (`| head -1`) ends the command quietly with 141,
// as a shell reports a program that SIGPIPE ended; any other failed write
// is an error with its message.
TEST(StandardDescriptors, AReaderThatWentAwayIsNoError) {
  const std::string smi = std::string(WICK_SOURCE_DIR) + "/src/mib/testdata/mibs/SNMPv2-SMI.txt";
  run_scenarios({
      {.name = "commands --json, reader gone",
       .args = {"commands", "--json"},
       .status = 141,
       .stdout_reader_gone = true},
      {.name = "commands, reader gone", .args = {"commands"}, .status = 141, .stdout_reader_gone = true},
      {.name = "mib, reader gone", .args = {"mib", smi}, .status = 141, .stdout_reader_gone = true},
      {.name = "a listing, reader gone",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000", .reply = json_reply(200, R"({"items": []})")}},
       .status = 141,
       .stdout_reader_gone = true},
      {.name = "commands --json, full",
       .args = {"commands", "--json"},
       .err = kFullOutput,
       .status = 1,
       .stdout_path = "/dev/full"},
      {.name = "mib, full", .args = {"mib", smi}, .err = kFullOutput, .status = 1, .stdout_path = "/dev/full"},
      {.name = "commands, read-only",
       .args = {"commands"},
       .err = kClosedOutput,
       .status = 1,
       .stdout_read_only = true},
  });
}

// Help and the version are output like any command's: a write that fails
// says so and ends with 1; a reader gone ends quietly with 141. Help the
// parser shows for missing arguments goes to standard error, whose
// failures are ignored: its status stays 2.
TEST(StandardDescriptors, HelpAndVersionWritesFail) {
  run_scenarios({
      {.name = "--version, full", .args = {"--version"}, .err = kFullOutput, .status = 1, .stdout_path = "/dev/full"},
      {.name = "--help, full", .args = {"--help"}, .err = kFullOutput, .status = 1, .stdout_path = "/dev/full"},
      {.name = "a command's --help, full",
       .args = {"token", "create", "--help"},
       .err = kFullOutput,
       .status = 1,
       .stdout_path = "/dev/full"},
      {.name = "--version, closed", .args = {"--version"}, .err = kClosedOutput, .status = 1, .stdout_closed = true},
      {.name = "--help, read-only", .args = {"--help"}, .err = kClosedOutput, .status = 1, .stdout_read_only = true},
      {.name = "--version, reader gone", .args = {"--version"}, .status = 141, .stdout_reader_gone = true},
      {.name = "--help, reader gone", .args = {"--help"}, .status = 141, .stdout_reader_gone = true},
      {.name = "--version, written", .args = {"--version"}, .out = "wickctl 1.0.0-rc.6 (0420129c8f84)\n"},
  });
}

}  // namespace
}  // namespace wick
