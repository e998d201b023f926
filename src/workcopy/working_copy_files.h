// The files a working copy keeps of its own, in `.glimmerwick` below its
// root: the list the program's table of files, which the manual page and
// the README print, names every one of.
#pragma once

#include "workcopy/clean_file_record.h"
#include "workcopy/import_record.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/pending_submit.h"
#include "workcopy/update_journal.h"
#include "workcopy/working_copy.h"
#include "workcopy/working_copy_lock.h"

namespace wick {

struct WorkingCopyFile {
  // Relative to the root.
  const char* relative;
  // A directory, which the tables of files name with a trailing '/'.
  bool directory = false;
  // Kept under its name, or "-2", "-3" ... after it where that is taken.
  bool numbered = false;
};

inline constexpr WorkingCopyFile kWorkingCopyFiles[] = {
    {kMarkerDir, true},        {kBaseInfoRelative},
    {kBaseTreeRelative, true}, {kLockRelative},
    {kHolderRelative},         {kPendingSubmitRelative},
    {kJournalRelative},        {kImportRecordRelative},
    {kKeptSavesRelative},      {kUnreadableKeptSavesRelative, false, true},
    {kCleanFilesRelative},
};

}  // namespace wick
