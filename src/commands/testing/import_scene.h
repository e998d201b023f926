// A working copy beside an import's inputs, for the imports end to end: the
// commands run in the working copy `wc` and name the inputs beside it as
// `../NAME`; no server is asked.
#pragma once

#include <filesystem>

#include "api/testing/run_wickctl.h"
#include "core/testing/temp_dir.h"

namespace wick {

struct ImportScene {
  WickctlRunner wickctl;
  std::filesystem::path wc = wickctl.dir() / "wc";

  ImportScene() {
    std::filesystem::create_directories(wc / ".glimmerwick");
    write_test_file(wc / ".glimmerwick/base.json", "{\"revision\": 1}\n");
    wickctl.set_working_directory(wc);
  }
};

}  // namespace wick
