// Whether a file system's change time tells every change of a file. The
// record of unchanged files trusts stamps only where it does: on some file
// systems (exFAT, sshfs and other FUSE or network file systems) the change
// time is the modification time, so an edit whose times were put back
// (`touch -r`, `cp -p`, `rsync -t`, an unpacked archive, an editor that
// keeps times) leaves every stamp as it was.
#pragma once

#include <sys/stat.h>
#include <sys/statfs.h>

namespace wick {

// The system calls the probe makes; a test's stand-in plays a file system
// the machine does not have.
struct ChangeTimeCalls {
  int (*set_times)(int fd, const struct timespec times[2]) = ::futimens;
  int (*stat)(int fd, struct stat* st) = ::fstat;
  int (*statfs)(int fd, struct statfs* st) = ::fstatfs;
};

// Sets the modification time of the file open as `fd` a day back, sees
// where its change time went, and puts the modification time back as it
// was. True when the change time stayed where a change put it rather than
// following the modification time back, on a file system that keeps a
// change time on disk at all. False too when the times cannot be read or
// set: what cannot be shown is not trusted.
bool change_time_is_kept(int fd, const ChangeTimeCalls& calls = {});

}  // namespace wick
