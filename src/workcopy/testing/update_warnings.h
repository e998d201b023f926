// The sinks a test gives an update for its warning (update_switch.h),
// which every writer of the working copy is given.
#pragma once

#include "workcopy/note_sink.h"

namespace wick::testing {

// For an update on the file system the test runs on, which can link files
// and rename one without replacing another: any warning fails the test.
NoteSink no_warning_expected();

// For an update on a file system a test plays that may do neither
// (refused_calls.h): the switch's warning of that passes, any other line
// fails the test.
NoteSink without_link_warning_allowed();

}  // namespace wick::testing
