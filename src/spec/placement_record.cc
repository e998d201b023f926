/*
 * Describes the Placement record as one table of keys and rules, and defines its read and write
 * entries by macro.
 */
#include "spec/placement_record.h"

#include "spec/record_entries.h"

namespace wick {

const RecordTable& record_table(RecordTag<Placement>) {
  // The order gives the array positions: in [{}, 2, null, {}] the fourth element is `label`. As
  // `label` is required, an empty map must be written too, or the output could not be read back.
  static const RecordTable table("Placement", {
                                                  field<&Placement::among>("among").required(),
                                                  field<&Placement::count>("count").required(),
                                                  field<&Placement::spread>("spread"),
                                                  field<&Placement::label>("label").required().always_written(),
                                                  field<&Placement::grace>("grace"),
                                              });
  return table;
}

WICK_DEFINE_READ_ENTRY(Placement, placement)
WICK_DEFINE_WRITER(Placement, placement)

}  // namespace wick
