// What a kill leaves that a test's stopped update does not: the process
// that wrote the journal is gone. A test that stops an update in its own
// process, which goes on running, then hands the working copy to another
// process (the program) says so first, as a kill would.
#pragma once

#include <filesystem>

namespace wick::testing {

// Makes the journal of the working copy at `root`, and every journal set
// aside in a staging directory there, name a writer that has ended.
void as_if_its_writer_was_killed(const std::filesystem::path& root);

}  // namespace wick::testing
