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

// The record as a JSON object: `boot`, `host` (where known), `ns` (where
// known), `pid`, `started`.
Json holder_json(const ProcessIdentity& holder);

// Reads it strictly: nullopt for anything but such an object, a member it
// does not know included, with a positive id and a boot id and host name
// of printable characters. `host` and `ns` may be missing, as earlier
// versions wrote none.
std::optional<ProcessIdentity> holder_from_json(const Json& value);

// The text of the record's file: the object on one line.
std::string holder_text(const ProcessIdentity& holder);

// The record that text holds; nullopt for anything else, a file being
// written included.
std::optional<ProcessIdentity> parse_holder(std::string_view text);

// The process a record names, for the operator: "wickctl process PID",
// then its PID namespace, host and boot where the record tells them.
std::string holder_description(const ProcessIdentity& holder);

}  // namespace wick
