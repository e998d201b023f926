/*
 * Ties the members of the Targets records to their JSON keys and says which are required and when
 * one is left out on writing. Each record_table overload builds its table in a local static on the
 * first call and returns the same object from then on; the tag argument only selects the overload.
 * The macros at the end supply the read and write functions that the header declares.
 */
#include "spec/targets_records.h"

#include "spec/record_entries.h"

namespace wick {

const RecordTable& record_table(RecordTag<UsableBy>) {
  // Written even when empty, so a UsableBy on its own gives {"teams": []}. Targets decides below
  // whether the whole record is left out.
  static const RecordTable table("UsableBy", {field<&UsableBy::teams>("teams").always_written()});
  return table;
}

const RecordTable& record_table(RecordTag<TargetLimits>) {
  static const RecordTable table("TargetLimits", {
                                                     field<&TargetLimits::removedPercent>("removedPercent"),
                                                     field<&TargetLimits::removedMin>("removedMin"),
                                                 });
  return table;
}

const RecordTable& record_table(RecordTag<HostsSource>) {
  static const RecordTable table("HostsSource", {field<&HostsSource::selector>("selector").required()});
  return table;
}

const RecordTable& record_table(RecordTag<TargetSource>) {
  static const RecordTable table("TargetSource", {
                                                     field<&TargetSource::connection>("connection"),
                                                     field<&TargetSource::object>("object"),
                                                     field<&TargetSource::networkView>("networkView"),
                                                     field<&TargetSource::networks>("networks"),
                                                     field<&TargetSource::networkAttrs>("networkAttrs"),
                                                     field<&TargetSource::name>("name"),
                                                     field<&TargetSource::dnsView>("dnsView"),
                                                     field<&TargetSource::hosts>("hosts"),
                                                 });
  return table;
}

const RecordTable& record_table(RecordTag<Targets>) {
  // The order here is also the order of the elements when the record is given as an array, so
  // moving a field changes what such input means. A value left out must equal the member's
  // default, or it would read back differently. `max` has no such rule and is written even at
  // 1000. Limits are dropped only when both are unset; a removedPercent of 0 is set and therefore
  // written.
  static const RecordTable table(
      "Targets",
      {
          field<&Targets::usableBy>("usableBy").omit_when([](const Targets& t) { return t.usableBy.teams.empty(); }),
          field<&Targets::key>("key").omit_when([](const Targets& t) { return t.key == TargetKey::Address; }),
          field<&Targets::attrs>("attrs"),
          field<&Targets::max>("max"),
          field<&Targets::limits>("limits").omit_when(
              [](const Targets& t) { return !t.limits.removedPercent && !t.limits.removedMin; }),
          field<&Targets::source>("source").required(),
      });
  return table;
}

WICK_DEFINE_READ_ENTRY(Targets, targets)
WICK_DEFINE_WRITER(Targets, targets)

}  // namespace wick
