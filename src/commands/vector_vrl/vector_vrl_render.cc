/*
 * Lays out a module's answer as lines: diagnostics, then each event's outcome, then a summary with
 * the counts. Nothing is escaped here, so the caller must print the text through the escaping
 * printer.
 */
#include "commands/vector_vrl/vector_vrl_render.h"

#include "core/json.h"
#include "core/json_text.h"
#include "output/cell_text.h"
#include "plugin/json_record_reader.h"
#include "plugin/plugin_tasks.h"

namespace wick {

std::string vector_vrl_text(const VrlResponse& response) {
  std::string text = response.diagnostics_text;
  std::size_t errors = 0;
  for (const VrlResult& result : response.results) {
    // `dropped` is tested first because a dropped event may still carry an output, which is not
    // shown.
    if (result.dropped) {
      text += "# dropped (abort)\n";
    } else if (result.output) {
      text += *result.output;
      text += '\n';
    }
    if (result.error) {
      ++errors;
      text += "# error: ";
      text += *result.error;
      text += '\n';
    }
  }
  text += "# vector " + response.vector_version + " (vrl " + response.vrl_version +
          "): " + std::to_string(response.results.size()) + " event(s), " + std::to_string(errors) + " error(s)\n";
  return text;
}

}  // namespace wick
