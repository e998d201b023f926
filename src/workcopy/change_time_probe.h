// Whether a file system's change time tells every change of a file. The
// record of unchanged files trusts stamps only where it does: on some file
// systems (exFAT, sshfs and other FUSE or network file systems) the change
// time is the modification time, so an edit whose times were put back
// (`touch -r`, `cp -p`, `rsync -t`, an unpacked archive, an editor that
// keeps times) leaves every stamp as it was.
#pragma once

#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>

namespace wick {

// The system calls the probe makes; a test's stand-in plays a file system
// the machine does not have.
struct ChangeTimeCalls {
  int (*set_times)(int fd, const struct timespec times[2]) = ::futimens;
  int (*stat)(int fd, struct stat* st) = ::fstat;
  int (*statfs)(int fd, struct statfs* st) = ::fstatfs;
  int (*sleep)(const struct timespec* duration, struct timespec* rest) = ::nanosleep;
};

// Sets the modification time of the file open as `fd` a day back, sees
// where its change time went, and puts the modification time back as it
// was. True when the change time moved forward, as a change moves it, on a
// file system that keeps a change time on disk at all. A change time that
// followed the modification time back, or never moves, tells no change.
// One that stayed where it was is looked at again after a pause, and
// again after longer ones, about a second and a quarter in all: a change
// within the clock's tick of the file's last one, or within its second
// where the file system keeps whole seconds, leaves it where it was. False
// too when the times cannot be read or set: what cannot be shown is not
// trusted.
bool change_time_is_kept(int fd, const ChangeTimeCalls& calls = {});

}  // namespace wick
