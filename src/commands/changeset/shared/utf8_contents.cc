/*
 * Walks the overlay in path order and returns at the first bad file, naming only that one.
 */
#include "commands/changeset/shared/utf8_contents.h"

#include "core/unicode.h"

namespace wick {

Status require_utf8_contents(const Overlay& changes) {
  for (const auto& [path, content] : changes) {
    if (content && !is_valid_utf8(*content)) return Error(path + ": file is not UTF-8 text");
  }
  return {};
}

}  // namespace wick
