/*
 * Gives each sample record its key table: a `record_table` overload, picked by the record type in
 * its RecordTag argument, pairs JSON key names with struct members and marks how keys are read and
 * written. Each table is a function-local static, built on the first call and then shared, so the
 * returned reference stays good for the rest of the program. Records nest by type: a Plan holds
 * Steps and a Step holds Spans, so one Plan exercises three tables.
 */
#include "spec/testing/sample_records.h"

namespace wick::testing {

// The member pointer is a template argument, so renaming a member stops the build, while the key
// string is free text that nothing ties to the member's name.
const RecordTable& record_table(RecordTag<Span>) {
  static const RecordTable table("Span", {
                                             field<&Span::from>("from").required(),
                                             field<&Span::to>("to").required(),
                                             field<&Span::zone>("zone"),
                                         });
  return table;
}

const RecordTable& record_table(RecordTag<Step>) {
  static const RecordTable table("Step", {
                                             field<&Step::name>("name").required(),
                                             field<&Step::wait>("wait"),
                                             field<&Step::spans>("spans"),
                                             field<&Step::gate>("gate").omit_false(),
                                         });
  return table;
}

// Step is used both in a list (`steps`) and alone (`extra`), and Tone as a plain, a repeated and
// an optional member, so one record covers each of these wrappings.
const RecordTable& record_table(RecordTag<Plan>) {
  static const RecordTable table("Plan", {
                                             field<&Plan::steps>("steps").required().always_written(),
                                             field<&Plan::limit>("limit"),
                                             field<&Plan::port>("port"),
                                             field<&Plan::count>("count"),
                                             field<&Plan::ratio>("ratio"),
                                             field<&Plan::tone>("tone"),
                                             field<&Plan::tones>("tones"),
                                             field<&Plan::tags>("tags"),
                                             field<&Plan::with>("with"),
                                             field<&Plan::any>("any"),
                                             field<&Plan::maybe>("maybe"),
                                             field<&Plan::on>("on"),
                                             field<&Plan::extra>("extra"),
                                             field<&Plan::mood>("mood"),
                                         });
  return table;
}

// The order of the entries matters: `d` has to stay fourth, at index 3, behind three keys that may
// be absent, or a short array would fail at another position.
const RecordTable& record_table(RecordTag<Late>) {
  static const RecordTable table("Late", {
                                             field<&Late::a>("a"),
                                             field<&Late::b>("b"),
                                             field<&Late::c>("c"),
                                             field<&Late::d>("d").required(),
                                         });
  return table;
}

const RecordTable& record_table(RecordTag<One>) {
  static const RecordTable table("One", {field<&One::only>("only").required()});
  return table;
}

// The 5 in the predicate repeats the initializer of `count` in the struct. Change both together,
// since an omitted `count` leaves no number in the written value.
const RecordTable& record_table(RecordTag<Loose>) {
  static const RecordTable table(
      "Loose", {
                   field<&Loose::x>("x"),
                   field<&Loose::count>("count").omit_when([](const Loose& l) { return l.count == 5; }),
               });
  return table;
}

const RecordTable& record_table(RecordTag<Scope>) {
  static const RecordTable table("Scope", {
                                              field<&Scope::selector>("selector").required(),
                                              field<&Scope::maybe>("maybe"),
                                          });
  return table;
}

}  // namespace wick::testing
