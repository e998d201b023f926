// The numeric id of a service's group on the host the installers write to,
// so that the service can read the credentials given to it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/error.h"

namespace wick {

// The id of `name` in "<root>/etc/group" (lines name:password:id:members):
// the first line with that name whose id is a decimal number ('+' allowed)
// no larger than the largest unsigned 32-bit value. Nothing when no line
// qualifies or there is no such file; a file that cannot be read, or is
// past kGroupFileLimit, is the error "reading {path}: {why}", so that the
// note says why rather than that the group is missing.
Result<std::optional<gid_t>> lookup_group_id(const std::filesystem::path& root, std::string_view name);

// The same, over the text of such a file.
std::optional<gid_t> group_id_in(std::string_view group_file, std::string_view name);

}  // namespace wick
