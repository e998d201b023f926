/*
 * Turns a path typed on the command line into a checked Journey. The text is read first, then a
 * working copy is looked for, because its root decides the spec path under which the text is
 * checked. Each step returns its error at once, and the kind is tested last.
 */
#include "commands/journey/journey_file.h"

#include <variant>

#include "commands/framework/arg_files.h"
#include "commands/framework/command_context.h"
#include "commands/framework/working_copy_access.h"
#include "core/path_file_name.h"
#include "core/spec_kind.h"
#include "grammar/usage_error.h"
#include "workcopy/working_copy.h"

namespace wick {

std::string journey_spec_path(const std::filesystem::path& file, const std::filesystem::path* root,
                              const std::string& typed) {
  if (root) {
    // Lexically, so that "sub/../x.toml" counts by where it ends up.
    const std::filesystem::path relative = file.lexically_normal().lexically_relative(root->lexically_normal());
    // With root /w, the file /x.toml gives "../x.toml" and /w itself gives "."; neither lies below
    // the root, so both take the journeys/ form.
    if (!relative.empty() && *relative.begin() != ".." && *relative.begin() != ".") {
      std::string path;
      // Joined by hand so that the separator is '/' on each platform.
      for (const std::filesystem::path& part : relative) {
        if (!path.empty()) path += '/';
        path += part.string();
      }
      return path;
    }
  }
  return "journeys/" + path_file_name(typed).value_or("");
}

Result<JourneyFile> load_journey_file(const CommandContext& ctx, const std::string& typed) {
  const std::filesystem::path joined = ctx.cwd / typed;
  WICK_ASSIGN(std::string content, read_text_file(joined.string()));
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(ctx, WorkingCopyAccess::Read));
  std::string path = journey_spec_path(joined, opened ? &opened->wc.root : nullptr, typed);
  Checked<SpecFile> checked = load_spec_file(path, content);
  if (auto* findings = std::get_if<std::vector<Diagnostic>>(&checked)) {
    std::string messages;
    for (const Diagnostic& d : *findings) {
      if (!messages.empty()) messages += "; ";
      messages += d.message;
    }
    // Findings are the file's fault, not the command line's, so this is no usage error.
    return Error(typed + ": " + messages);
  }
  SpecFile spec = std::get<SpecFile>(std::move(checked));
  if (spec.document.kind != SpecKind::Journey) {
    return usage_error(typed + " is a " + std::string(fmt_spec_kind(spec.document.kind)) + ", not a Journey");
  }
  return JourneyFile{std::move(path), std::move(content), std::move(spec)};
}

}  // namespace wick
