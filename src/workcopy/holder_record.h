// The record of the process that holds a working copy for an update: in
// the file that every way of reaching the working copy sees
// (working_copy_lock.h), and in the update's journal, so that neither is
// taken over, nor the journal completed, while that process runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json_fwd.h"
#include "core/process_identity.h"

namespace wick {

// The record as a JSON object: `boot`, `pid`, `started`.
Json holder_json(const ProcessIdentity& holder);

// Reads it strictly: nullopt for anything but such an object, a positive
// id and a boot id of printable characters.
std::optional<ProcessIdentity> holder_from_json(const Json& value);

// The text of the record's file: the object on one line.
std::string holder_text(const ProcessIdentity& holder);

// The record that text holds; nullopt for anything else, a file being
// written included.
std::optional<ProcessIdentity> parse_holder(std::string_view text);

}  // namespace wick
