// The columns of the audit events' table, which `audit events` and
// `platform audit` show alike.
#pragma once

#include <span>

#include "output/table.h"

namespace wick {

// SEQ TIME ACTOR ACTION OBJECT ID DETAILS.
std::span<const Column> audit_event_columns();

}  // namespace wick
