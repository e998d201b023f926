#include "api/shown_target.h"

#include "core/shown_text.h"

namespace wick {

std::string shown_target(std::string_view base_url, std::string_view path) {
  // Neither is copied whole: the joined start is all shown_start can take.
  std::string joined(base_url.substr(0, kShownTargetBytes + 1));
  joined.append(path.substr(0, kShownTargetBytes + 1 - joined.size()));
  const std::size_t size = base_url.size() + path.size();
  if (size <= kShownTargetBytes) return joined;
  return std::string(shown_start(joined)) + cut_note(size);
}

}  // namespace wick
