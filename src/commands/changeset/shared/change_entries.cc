#include "commands/changeset/shared/change_entries.h"

#include "core/json.h"

namespace wick {

void append_change_entries(const Overlay& changes, std::vector<Json>& entries) {
  // Overlay is ordered by the paths' bytes already.
  for (const auto& [path, content] : changes) {
    Json entry = Json::object();
    entry["path"] = path;
    entry["content"] = content ? Json(*content) : Json(nullptr);
    entries.push_back(std::move(entry));
  }
}

}  // namespace wick
