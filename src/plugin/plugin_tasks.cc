/*
 * Runs a plug-in command from start to end on a runtime of its own. Both task bodies pass their
 * module, request and runner to one shared template, so they differ only in the response type and
 * the runner called.
 */
#include "plugin/plugin_tasks.h"

#include "plugin/plugin_limits.h"
#include "plugin/plugin_runtime.h"

namespace wick {

namespace {

template <class Response, class Request, class Runner>
Result<Response> run_once(std::filesystem::path dir, const std::vector<std::uint8_t>& module, const Request& request,
                          Runner runner) {
  WICK_ASSIGN(std::unique_ptr<PluginRuntime> runtime, new_plugin_runtime(command_plugin_limits(std::move(dir))));
  // The runtime is destroyed when this returns, so the response must hold nothing that refers to
  // it.
  return runner(*runtime, module, request);
}

}  // namespace

Result<TelegrafParseResponse> telegraf_parse_task(std::filesystem::path module_cache_dir,
                                                  std::vector<std::uint8_t> module, TelegrafParseRequest request) {
  return run_once<TelegrafParseResponse>(std::move(module_cache_dir), module, request, run_telegraf_parser);
}

Result<VrlResponse> vrl_run_task(std::filesystem::path module_cache_dir, std::vector<std::uint8_t> module,
                                 VrlRequest request) {
  return run_once<VrlResponse>(std::move(module_cache_dir), module, request, run_vrl_program);
}

}  // namespace wick
