#include "commands/status/status_family.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "checks/spec_file.h"
#include "commands/framework/command_context.h"
#include "commands/framework/working_copy_access.h"
#include "commands/status/shared/kept_saves_to_show.h"
#include "core/diagnostic.h"
#include "core/json.h"
#include "core/unicode.h"
#include "grammar/command_def.h"
#include "output/print.h"
#include "output/terminal_text.h"
#include "workcopy/diff_overlay.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay_entry.h"
#include "workcopy/spec_tree.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

std::string change_letter(std::string_view kind) {
  if (kind == "added") return "A";
  if (kind == "deleted") return "D";
  return "M";
}

std::string base_line(const BaseInfo& base) {
  std::string line = "base r" + std::to_string(base.revision);
  if (base.change_set) {
    line += ", change set CS-" + std::to_string(base.change_set->number);
    // The state was the server's reply to the last submit: stored, it is
    // still the server's text, and one line.
    if (base.change_set->state) line += " (" + terminal_text(*base.change_set->state) + " when last submitted)";
  }
  return line;
}

// "  ({} syntax error(s))" for a file the offline check refuses.
std::string check_note(std::size_t findings) {
  if (findings == 0) return "";
  return "  (" + std::to_string(findings) + " syntax error(s))";
}

Json kept_save_rows(const std::vector<RecordedKeptSave>& kept) {
  Json rows = Json::array();
  for (const RecordedKeptSave& entry : kept) {
    rows.push_back({{"kept_as", entry.save.kept_as}, {"path", entry.save.path}, {"running", entry.save.running}});
  }
  return rows;
}

Result<int> run_status(const CommandContext& ctx) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Read));
  const WorkingCopy& wc = opened.wc;
  // Only the changed files are held, with the base files they replace.
  Overlay overlay;
  SpecTree base;
  // The walk has checked every changed file already; only refusals are kept.
  std::map<std::string, std::size_t, std::less<>> findings;
  WICK_TRY(for_each_diff_entry(
      wc, {},
      [&](const DiffEntry& entry) -> Status {
        const std::string path(entry.path);
        // The change kind asks only whether a path is in the base and
        // whether it has content: no file's text is held.
        if (entry.in_base) base.emplace_hint(base.end(), path, std::string());
        std::optional<std::string> content;
        if (entry.new_text) content.emplace();
        if (entry.findings != 0) findings.emplace(path, entry.findings);
        overlay.emplace_hint(overlay.end(), path, std::move(content));
        return {};
      },
      real_file_system(), &opened.lock));
  const std::vector<RecordedKeptSave> kept = kept_saves_to_show(ctx, wc.root);
  if (ctx.json) {
    Json shown{{"base_revision", wc.base.revision},
               {"change_set", wc.base.change_set ? write_change_set_ref(*wc.base.change_set) : Json()},
               {"files", status_rows(overlay, base)},
               {"root", lossy_utf8(wc.root.string())}};
    // Only where there are some: the shape scripts know stays as it was.
    if (!kept.empty()) shown["kept_saves"] = kept_save_rows(kept);
    WICK_TRY(print_json(ctx, shown));
    return 0;
  }
  std::string text = base_line(wc.base) + "\n";
  if (overlay.empty()) text += "no changes\n";
  for (const auto& [path, content] : overlay) {
    const auto refused = findings.find(path);
    const std::size_t count = refused == findings.end() ? 0 : refused->second;
    text += change_letter(file_change_kind(base, path, content)) + " " + path + check_note(count) + "\n";
  }
  for (const RecordedKeptSave& entry : kept) text += kept_save_status_line(entry.save) + "\n";
  WICK_TRY(print_outside_text(ctx, text));
  return 0;
}

}  // namespace

void augment_status_command(CommandDef& command) { command.with_effect(CommandEffect::LocalRead); }

Result<std::any> read_status_command(const Matches&) { return std::any(); }

Result<int> run_status_command(const CommandContext& ctx, const std::any&) { return run_status(ctx); }

Json status_rows(const Overlay& overlay, const SpecTree& base) {
  Json rows = Json::array();
  for (const auto& [path, content] : overlay) {
    rows.push_back({{"path", path}, {"change", file_change_kind(base, path, content)}});
  }
  return rows;
}

}  // namespace wick
