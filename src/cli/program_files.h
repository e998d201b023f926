// The files the program keeps, with what each one holds: the manual page's
// FILES section is printed from this table.
#pragma once

#include <string_view>

namespace wick {

struct ProgramFile {
  std::string_view path;
  std::string_view holds;
};

inline constexpr ProgramFile kProgramFiles[] = {
    {"~/.config/wickctl/config.toml",
     "The contexts (server, API token, CA file) and the current one, written by login and context with mode 0600, "
     "readable by its owner only; at $XDG_CONFIG_HOME/wickctl/config.toml when that variable is set, or at "
     "$WICKCTL_CONFIG."},
    {"~/.cache/wickctl/wasm/",
     "The plug-in modules of telegraf-parse and vector-vrl downloaded from the server, each with its SHA-256, and "
     "their compiled forms in compiled/; below $XDG_CACHE_HOME when that variable is set. Removing it only costs "
     "a download."},
    {"DIR/.glimmerwick/",
     "A working copy's metadata, at its root: base.json (the base revision and the change set submitted from it), "
     "base/ (the files of that revision), the lock that makes commands on the working copy take turns, submit.json "
     "while a change set is being created, and while an update runs, its journal and staging directory. Commands "
     "inside the working copy find it by walking up "
     "from the current directory."},
};

}  // namespace wick
