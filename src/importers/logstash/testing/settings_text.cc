/*
 * Lists the settings of a parsed pipeline, one line per plugin statement: section kind, dot,
 * plugin name, colon and the settings as compact JSON. Lines follow the order of the tree, and
 * plugins inside conditionals are reached by recursion.
 */
#include "importers/logstash/testing/settings_text.h"

#include <variant>
#include <vector>

#include "core/json.h"
#include "core/json_text.h"
#include "importers/logstash/setting_value.h"

namespace wick {

namespace {

void append_settings(std::string& out, const std::vector<PipelineStatement>& body, SectionKind kind,
                     bool support_escapes) {
  for (const PipelineStatement& statement : body) {
    if (const auto* plugin = std::get_if<PluginBlock>(&statement.node)) {
      out += std::string(section_kind_name(kind)) + "." + plugin->name + ": " +
             to_json_compact(settings_from_attributes(plugin->attributes, support_escapes)) + "\n";
      continue;
    }
    // The bodies of all clauses and of the else are listed in order, without their conditions,
    // whichever of them would run.
    const auto& branch = std::get<ConditionalBranch>(statement.node);
    for (const IfClause& clause : branch.clauses) {
      append_settings(out, clause.body, kind, support_escapes);
    }
    if (branch.else_body) append_settings(out, *branch.else_body, kind, support_escapes);
  }
}

}  // namespace

std::string settings_text(const PipelineConfig& config, bool support_escapes) {
  std::string out;
  for (const PipelineSection& section : config.sections) {
    append_settings(out, section.body, section.kind, support_escapes);
  }
  return out;
}

}  // namespace wick
