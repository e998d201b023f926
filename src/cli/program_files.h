// The files the program keeps, with what each one holds: the manual page's
// FILES section is printed from this table.
#pragma once

#include <string_view>

namespace wick {

// One entry of the manual page's FILES section: a term and the paragraph that explains it. Both
// members are views that own nothing, so they must refer to text that outlives the table, as the
// string literals below do. The struct carries text for a reader and no behaviour: changing an
// entry changes what is documented, not where a file is kept or how it is treated, so a change to
// either has to be made in both places.
struct ProgramFile {
  // The term as the reader sees it, with ~, DIR, FILE and COMMAND as placeholders, so it cannot be
  // handed to a file call as it stands. A trailing slash marks a directory. The manual page test
  // looks for this exact text at the start of an indented line, followed by a space or the line's
  // end, in both locales. The entry for DIR/.glimmerwick/ is therefore not satisfied by the line
  // for DIR/.glimmerwick/base.json, and kept-saves is not satisfied by kept-saves.unreadable.
  std::string_view path;
  // The explanation, as one paragraph of running text. It states details such as mode 0600 or the
  // -2, -3 suffixes that the compiler cannot compare with the code behind them, and the manual
  // page test looks up only the path, so a statement that has gone stale still passes. Keep an
  // ellipsis as three ASCII dots: groff drops the single character in the C locale.
  std::string_view holds;
};

// The order matters to the reader: the entry for DIR/.glimmerwick/ speaks of "the files that
// follow", and DIR/FILE.saved-during-COMMAND explains the names that the kept-saves entry then
// uses. The size comes from the initializer and the manual page test loops over the table, so a
// new entry is checked without editing the test. Adjacent literals are joined with nothing between
// them, so each piece needs its own space at the break: without the one after "0600," the page
// would read "0600,readable". Being inline, the table is a single object however many sources
// include it.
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
    {"DIR/.glimmerwick/lock",
     "Makes the commands on the working copy take turns; it holds nothing. A directory or a symbolic link in its "
     "place, or a symbolic link at .glimmerwick itself, stops every command, which says so: inspect it, and remove "
     "it once it holds nothing you need; the next command makes the file again."},
    {"DIR/.glimmerwick/holder",
     "While a command changes the working copy: which process it runs in (its id as its own PID namespace "
     "numbers it, that namespace, its host name, the boot id of its machine and when it started), so that a "
     "command reaching the working copy another way (a FUSE view that passes no lock on, such as bindfs, and "
     "the directory beneath) waits for it too. A command in the same PID namespace of the same boot that finds "
     "it naming a process that is gone takes it over. One naming a process of another PID namespace (a "
     "container beside the host, or the host beside one) or of another boot (another machine sharing the "
     "working copy, or this one before it started again) is never taken over, since whether that process runs "
     "cannot be told from here: the command waits for it, then stops naming the process, its namespace and "
     "host, as a busy working copy; once that process has ended, remove the file and run the command again. "
     "One left empty, which a command killed as it began may leave, stops every command that changes the "
     "working copy, and every command that finds an interrupted update to complete, which says so: remove it "
     "once no wickctl command runs there."},
    {"DIR/.glimmerwick/submit.json",
     "While a change set is being created: the request's key, so that a submit run again after an interruption "
     "gets the same change set."},
    {"DIR/.glimmerwick/journal.json",
     "While an update of the working copy runs (pull, rebase, restore, an import): what it changes, and what the "
     "files it replaces or removes held when the command decided to, with its new files in a staging directory "
     ".stage-XXXXXX beside it; the next command completes an update that was interrupted. A journal no command "
     "can complete (damaged, of another shape, a directory or a symbolic link in its place) stops every command "
     "in the working copy, which says what to inspect and how to clear it: each working file is whole, as it was "
     "before the update or as the update wrote it, what the update had not yet moved into place is in the staging "
     "directories, and what it took away from their places is in their taken/, with any save written into it "
     "there only; copy what you need of that back, move the journal and those out of .glimmerwick, then compare "
     "with status and diff, or "
     "pull into a new directory and copy your changes there."},
    {"DIR/.glimmerwick/imports.json",
     "For each file an import wrote: the importer, the input named, the input files it was made from, the hosts "
     "it is for (--selector, --owner) and the SHA-256 of what was written. Importing the same source again "
     "replaces, or removes when it writes them no longer, only the files that still hold exactly that."},
    {"DIR/FILE.saved-during-COMMAND",
     "A spec file saved while a pull, rebase, import or restore (the COMMAND) changed the working copy, found too "
     "late to stop it: kept beside FILE, which took the command's content or was removed (FILE.saved-during-pull, "
     "-rebase, -import, -restore; -2, -3 ... added when the name is taken). Each is recorded as it is kept, so that "
     "the command names it on standard error, or the next command does when this one was killed, interrupted or "
     "failed; status lists it apart from the changes until you remove it, and diff of it says what it is. No "
     "command reads it as a spec file; compare it with FILE, then remove it."},
    {"DIR/.glimmerwick/kept-saves",
     "The record of the files kept beside their targets (FILE.saved-during-COMMAND), written as each is kept, so "
     "that a command that was killed or failed leaves them to the next one to name. Entries whose file is gone "
     "are dropped. One that cannot be read is set aside by the next kept save; a directory or a symbolic link in its "
     "place stops every update that may keep a save, and status and diff, which list none then, say so: remove it "
     "once it holds nothing you need."},
    {"DIR/.glimmerwick/kept-saves.unreadable",
     "A record of kept files that could not be read (damaged, cut short, too large, or naming a file with control "
     "characters), set aside by the next kept save instead of being overwritten (-2, -3 ... when the name is "
     "taken). The files it names are no longer listed: status and diff warn of it, naming it; read it, compare the "
     "files it names, then remove it."},
    {"DIR/.glimmerwick/clean-files",
     "The stamps (size, times) of the files last found unchanged since the base revision, so that status and diff "
     "read again only the files whose stamps changed. Removing it only costs time."},
};

}  // namespace wick
