/*
 * Turns a validation reply into text: the diagnostics that pass the path filter, then the
 * unreadable ones, then one summary line. The verdict comes from the caller and is not derived
 * from the diagnostics, so "ok" can stand below a printed error. Counts missing from the reply
 * print as 0.
 */
#include "commands/validate/validate_render.h"

#include <cstdint>

#include "api/diagnostic_list.h"
#include "commands/framework/command_context.h"
#include "core/diagnostic.h"
#include "core/json.h"
#include "output/diagnostic_text.h"
#include "output/render_frame.h"
#include "output/terminal_text.h"
#include "workcopy/path_filter.h"

namespace wick {

std::string format_validation(const Json& reply, const std::set<std::string>& paths, bool valid) {
  const PathFilter filter(paths);
  std::string out;
  std::uint64_t hidden_errors = 0;
  const DiagnosticList diagnostics = parse_diagnostics(member_or_null(reply, "diagnostics"));
  for (const Diagnostic& d : diagnostics.read) {
    // A diagnostic without a file is always shown, as no filter can place it. Of the hidden ones
    // only errors are counted: with the filter `layers/a.toml`, an error and a warning in
    // `layers/c.toml` add 1.
    if (d.file && !filter.matches(*d.file)) {
      if (d.severity == Severity::Error) ++hidden_errors;
      continue;
    }
    out += format_diagnostic(d);
    out += '\n';
  }
  // Whose file an unreadable one concerns is not known: each is shown.
  for (const UnreadableDiagnostic& u : diagnostics.unreadable) out += format_unreadable_diagnostic(u) + "\n";
  const Json& checked = member_or_null(reply, "checked");
  std::string versions;
  const Json& agent_versions = member_or_null(checked, "agent_versions");
  if (agent_versions.is_array()) {
    // Items that are not text are skipped: ["1.2",3,"1.3"] gives "1.2, 1.3". Each version passes
    // through single_line because the summary must stay on one line.
    for (const std::string& v : string_items(agent_versions)) {
      if (!versions.empty()) versions += ", ";
      versions += single_line(v);
    }
  }
  out += std::string(valid ? "ok" : "failed") + ": " + std::to_string(int64_or_zero(member_or_null(checked, "files"))) +
         " file(s) changed, " + std::to_string(int64_or_zero(member_or_null(checked, "artifacts"))) +
         " artifact(s) rendered" + (versions.empty() ? "" : " for " + versions) +
         (hidden_errors == 0 ? "" : "; " + std::to_string(hidden_errors) + " error(s) in other files") + "\n";
  return out;
}

Status render_validation(const CommandContext& ctx, const Json& reply, const std::set<std::string>& paths, bool valid) {
  return render_reply(ctx, reply, [&] { return format_validation(reply, paths, valid); });
}

}  // namespace wick
