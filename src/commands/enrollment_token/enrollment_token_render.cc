/*
 * Supplies the fixed parts of enrollment token output: the columns of the token table and the
 * shell text that leads a user through enrolling an agent. That text starts with a shared prompt
 * that exports the token, followed by lines picked by agent kind.
 */
#include "commands/enrollment_token/enrollment_token_render.h"

#include <span>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

std::span<const Column> enrollment_token_columns() {
  // Static storage keeps the returned span valid after the call; an ordinary local array would
  // leave it dangling.
  static constexpr Column kColumns[] = {{"ID", "id"},
                                        {"NAME", "name"},
                                        {"AGENT KIND", "agent_kind"},
                                        {"MODE", "mode"},
                                        {"PREFIX", "prefix"},
                                        {"LABELS", "labels"},
                                        {"USES", "uses"},
                                        {"MAX", "max_uses"},
                                        {"APPROVAL", "requires_approval"},
                                        {"EXPIRES", "expires_at"},
                                        {"REVOKED", "revoked"}};
  return kColumns;
}

std::string format_enroll_snippets(std::string_view kind, std::string_view agent_url) {
  // The copy lets the url be joined to string literals with operator+.
  const std::string url(agent_url);
  std::string out =
      "read -rsp 'Enrollment token: ' GLIMMERWICK_ENROLLMENT_TOKEN && echo && export "
      "GLIMMERWICK_ENROLLMENT_TOKEN\n";
  // Kinds compare exactly, case included, so "Telegraf" ends up in the last branch.
  if (kind == "telegraf") {
    // sudo normally drops the caller's variables, so the exported token has to be preserved by
    // name.
    out +=
        "# enroll (once per machine):\n"
        "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN wickctl agent enroll telegraf --agent-url " +
        url + " --out /etc/telegraf/glimmerwick.env\n" +
        "# service:\n"
        "telegraf --config " +
        url + "/agent/v1/telegraf/config --config-url-watch-interval 1m --config-url-retry-attempts -1\n";
  } else if (kind == "vector") {
    out +=
        "# enroll (once per machine): bootstrap, /etc/default/vector, systemd drop-in\n"
        "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN wickctl agent enroll vector --agent-url " +
        url + "\n" +
        "# service:\n"
        "sudo systemctl daemon-reload && sudo systemctl enable --now vector\n";
  } else if (kind == "elastic-agent") {
    // The quoted variable stays literal in the output, for the user's shell to expand.
    out += "sudo ./elastic-agent install --url=" + url + " --enrollment-token=\"$GLIMMERWICK_ENROLLMENT_TOKEN\"\n";
  } else {
    out += "sudo --preserve-env=GLIMMERWICK_ENROLLMENT_TOKEN glimmerwick-agent run --server-url " + url + "\n";
  }
  return out;
}

}  // namespace wick
