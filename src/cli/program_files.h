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
     "A working copy's own records, at its root beside its spec files: the files that follow. Commands inside the "
     "working copy find it by walking up from the current directory."},
    {"DIR/.glimmerwick/base.json", "The base revision and the change set submitted from it."},
    {"DIR/.glimmerwick/base/",
     "The files of the base revision, untouched, which status, diff and restore compare with."},
    {"DIR/.glimmerwick/lock", "Makes the commands on the working copy take turns."},
    {"DIR/.glimmerwick/submit.json",
     "While a change set is being created: the request's key, so that a submit run again after an interruption "
     "gets the same change set."},
    {"DIR/.glimmerwick/journal.json",
     "While an update of the working copy runs (pull, rebase, restore, an import): what it changes, and what the "
     "files it replaces or removes held when the command decided to, with its new files in a staging directory "
     ".stage-XXXXXX beside it; the next command completes an update that was interrupted."},
    {"DIR/.glimmerwick/imports.json",
     "For each file an import wrote: the importer, the input named, the input files it was made from, the hosts "
     "it is for (--selector, --owner) and the SHA-256 of what was written. Importing the same source again "
     "replaces, or removes when it writes them no longer, only the files that still hold exactly that."},
    {"DIR/FILE.saved-during-COMMAND",
     "A spec file saved while a pull, rebase or import (the COMMAND) changed the working copy, found too late to "
     "stop it: kept beside FILE, which took the command's content or was removed, and named on standard error. No "
     "command reads it as a spec file; compare it with FILE, then remove it."},
    {"DIR/.glimmerwick/clean-files",
     "The stamps (size, times) of the files last found unchanged since the base revision, so that status and diff "
     "read again only the files whose stamps changed. Removing it only costs time."},
};

}  // namespace wick
