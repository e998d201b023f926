/*
 * Describes how the records of a journey document map to JSON, as one table per struct that ties
 * field names to members. Reading and writing both work from these tables, so a new field needs a
 * member and an entry here. Each table is a function-local static: it is built on the first call,
 * and the returned reference stays valid afterwards.
 */
#include "spec/journey_records.h"

#include "spec/record_entries.h"

namespace wick {

// The order of the entries matters, because a record may also be given as an array: [800, 600] is
// width 800 and height 600.
const RecordTable& record_table(RecordTag<Viewport>) {
  static const RecordTable table("Viewport", {
                                                 field<&Viewport::width>("width").required(),
                                                 field<&Viewport::height>("height").required(),
                                             });
  return table;
}

const RecordTable& record_table(RecordTag<Browser>) {
  static const RecordTable table("Browser", {
                                                field<&Browser::startUrl>("startUrl").required(),
                                                field<&Browser::allowHosts>("allowHosts").always_written(),
                                                field<&Browser::viewport>("viewport"),
                                            });
  return table;
}

const RecordTable& record_table(RecordTag<Desktop>) {
  static const RecordTable table("Desktop", {field<&Desktop::app>("app").required()});
  return table;
}

const RecordTable& record_table(RecordTag<SecretRef>) {
  static const RecordTable table("SecretRef", {field<&SecretRef::secretRef>("secretRef").required()});
  return table;
}

// Entry order sets the array positions and which missing field is reported first: {} fails on
// interval. Fields not marked required keep the struct's default, so evidence stays true when it
// is left out. Adding an entry in the middle would shift the meaning of existing arrays.
const RecordTable& record_table(RecordTag<Journey>) {
  static const RecordTable table("Journey", {
                                                field<&Journey::interval>("interval").required(),
                                                field<&Journey::timeout>("timeout").required(),
                                                field<&Journey::selector>("selector").required(),
                                                field<&Journey::browser>("browser"),
                                                field<&Journey::desktop>("desktop"),
                                                field<&Journey::secrets>("secrets"),
                                                field<&Journey::script>("script").required(),
                                                field<&Journey::evidence>("evidence"),
                                            });
  return table;
}

// Together these two lines provide deserialize_journey and serialize_journey, which the header
// declares.
WICK_DEFINE_READ_ENTRY(Journey, journey)
WICK_DEFINE_WRITER(Journey, journey)

}  // namespace wick
