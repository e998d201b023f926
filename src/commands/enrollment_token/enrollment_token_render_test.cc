/*
 * Pins the install text of format_enroll_snippets character by character. Each case gives a kind,
 * a url and the lines expected after the shared prompt, so a change of wording in the renderer has
 * to be made here as well.
 */
#include "commands/enrollment_token/enrollment_token_render.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Spelled out again rather than taken from the renderer, so a changed prompt fails the cases
// below.
constexpr const char* kReadToken =
    "read -rsp 'Enrollment token: ' GLIMMERWICK_ENROLLMENT_TOKEN && echo && export "
    "GLIMMERWICK_ENROLLMENT_TOKEN\n";

TEST(FormatEnrollSnippets, Golden) {
  struct Case {
    const char* kind;
    const char* url;
    const char* lines;
  };
  // "logstash" and the capitalised "Telegraf" both get the glimmerwick-agent line. The url goes in
  // unchecked: an empty one leaves two spaces before --out and a config path that begins at
  // /agent.
  const Case cases[] = {
      {"telegraf", "https://gw.example:8444",
       "# enroll (once per machine):\n"
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN wickctl agent enroll telegraf --agent-url "
       "https://gw.example:8444 --out /etc/telegraf/glimmerwick.env\n"
       "# service:\n"
       "telegraf --config https://gw.example:8444/agent/v1/telegraf/config "
       "--config-url-watch-interval 1m --config-url-retry-attempts -1\n"},
      {"vector", "https://gw.example:8444",
       "# enroll (once per machine): bootstrap, /etc/default/vector, systemd drop-in\n"
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN wickctl agent enroll vector --agent-url "
       "https://gw.example:8444\n"
       "# service:\n"
       "sudo systemctl daemon-reload && sudo systemctl enable --now vector\n"},
      {"elastic-agent", "https://gw.example:8444",
       "sudo ./elastic-agent install --url=https://gw.example:8444 "
       "--enrollment-token=\"$GLIMMERWICK_ENROLLMENT_TOKEN\"\n"},
      {"glimmerwick-agent", "https://gw.example:8444",
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN glimmerwick-agent run --server-url "
       "https://gw.example:8444\n"},
      {"logstash", "https://gw.example:8443",
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN glimmerwick-agent run --server-url "
       "https://gw.example:8443\n"},
      {"Telegraf", "u",
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN glimmerwick-agent run --server-url u\n"},
      {"telegraf", "",
       "# enroll (once per machine):\n"
       "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN wickctl agent enroll telegraf --agent-url "
       " --out /etc/telegraf/glimmerwick.env\n"
       "# service:\n"
       "telegraf --config /agent/v1/telegraf/config "
       "--config-url-watch-interval 1m --config-url-retry-attempts -1\n"},
  };
  for (const Case& c : cases) {
    // One operand must be a std::string, since two char pointers cannot be added. The streamed
    // kind and url identify the failing row.
    EXPECT_EQ(format_enroll_snippets(c.kind, c.url), std::string(kReadToken) + c.lines)
        << c.kind << " " << c.url;
  }
}

}  // namespace
}  // namespace wick
