// Where an update tells the command the one line the switch words itself:
// the warning of how it was made (update_switch.h). Every writer is given
// one, and the command prints it on its standard error; what settling did
// reaches the command as data (settled_updates.h).
#pragma once

#include <functional>
#include <string>

namespace wick {

using NoteSink = std::function<void(const std::string&)>;

}  // namespace wick
