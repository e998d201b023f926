// The display texts of written files, as the enrollment installers list them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wick {

// Each path as the system displays it, in order.
std::vector<std::string> entry_texts(const std::vector<std::filesystem::path>& paths);

}  // namespace wick
