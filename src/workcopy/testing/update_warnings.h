// The sinks a test gives an update for the lines its switch words itself
// (update_switch.h), which every writer of the working copy is given.
#pragma once

#include "workcopy/note_sink.h"

namespace wick::testing {

// For an update on the file system the test runs on, which can link files
// and rename one without replacing another: any line fails the test.
NoteSink no_warning_expected();

// For an update on a file system a test plays that may do neither
// (played_file_system.h): the switch's warning of that passes, and so
// does its warning of a file at the top of the working copy switched by a
// copy after a look (`.glimmerwick` a mount of its own); any other line
// fails the test.
NoteSink without_link_warning_allowed();

// For an update on a file system of any kind a test plays, where a file
// may be held open as the switch ends: that warning and the note of a
// staging directory left in place pass, any other line fails the test.
NoteSink notes_of_any_file_system_allowed();

}  // namespace wick::testing
