// The WebAssembly modules of the plug-in commands, from the server's
// catalog, kept in a download cache below the cache directory and checked
// with a conditional request; and the agent version a command uses when
// none is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// The module bytes for (kind, version, component). With the server out of
// reach a cached module is used after a note on standard error, but only
// when its bytes still match the digest it was stored under.
Result<std::string> fetch_wasm_module(const CommandContext& ctx, std::string_view kind, std::string_view version,
                                      std::string_view component);

// The bytes of a fetched module as the plug-in host takes them.
std::vector<std::uint8_t> module_code(const std::string& bytes);

// The version most agents of `kind` run; ties go to the version that is
// greater byte by byte.
Result<std::string> agent_versions(const CommandContext& ctx, std::string_view kind);

// The version given, else the one most agents of `kind` run.
Result<std::string> chosen_version(const CommandContext& ctx, const std::optional<std::string>& given,
                                   std::string_view kind);

// (count, version) of one group of the agent summary, if it names a version.
std::optional<std::pair<std::int64_t, std::string>> version_count_of(const Json& group);

// "no {kind} agents to take the version from; give --version"
Error no_agents_for_version_error(std::string_view kind);

}  // namespace wick
