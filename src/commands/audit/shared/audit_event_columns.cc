/*
 * Holds the seven columns for a table of audit events as static data, so the span handed out stays
 * valid for as long as the program runs.
 */
#include "commands/audit/shared/audit_event_columns.h"

namespace wick {

std::span<const Column> audit_event_columns() {
  static constexpr Column kColumns[] = {{"SEQ", "seq"},
                                        {"TIME", "ts"},
                                        {"ACTOR", "actor_id"},
                                        {"ACTION", "action"},
                                        {"OBJECT", "object_kind"},
                                        {"ID", "object_id"},
                                        {"DETAILS", "details"}};
  return kColumns;
}

}  // namespace wick
