/*
 * Converts paths to strings one for one, keeping order and duplicates; an empty list gives an
 * empty list.
 */
#include "commands/agent/enroll/entry_texts.h"

namespace wick {

std::vector<std::string> entry_texts(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const auto& path : paths) texts.push_back(path.string());
  return texts;
}

}  // namespace wick
