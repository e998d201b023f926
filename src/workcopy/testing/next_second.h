// Waiting for the file clock's next second, so that a test's files are
// older than what it does next, as the record of unchanged files trusts
// only stamps of an earlier second than its walk.
#pragma once

namespace wick::testing {

// Waits until the file clock is early in a second after the current one:
// what was written before lies in an earlier second, and what follows at
// once in the same one. The start is read from the fine clock: a file
// system with fine-grained stamps may have stamped a file written a moment
// ago with a time the coarse clock has not reached yet.
void wait_for_next_second();

}  // namespace wick::testing
