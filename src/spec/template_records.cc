/*
 * Ties the records of templates and layers to their JSON keys, then defines the functions that
 * read and write them. Each table is built once, on the first call of its overload, and shared
 * afterwards. The maps of uses, alerts and params have no table here: they are keyed by name, and
 * the record tables describe their values. Members ending in an underscore stand for keys that are
 * reserved words in C++, so the string given to field() is what appears in a document.
 */
#include "spec/template_records.h"

#include "core/json.h"
#include "spec/record_entries.h"

namespace wick {

// Only `template` is required, and it comes first, so a use in array form needs just one element.
const RecordTable& record_table(RecordTag<Use>) {
  static const RecordTable table("Use", {
                                            field<&Use::template_>("template").required(),
                                            field<&Use::with>("with"),
                                            field<&Use::tags>("tags"),
                                            field<&Use::alertLabels>("alertLabels"),
                                            field<&Use::notes>("notes"),
                                        });
  return table;
}

const RecordTable& record_table(RecordTag<UseDefaults>) {
  static const RecordTable table("UseDefaults", {
                                                    field<&UseDefaults::tags>("tags"),
                                                    field<&UseDefaults::alertLabels>("alertLabels"),
                                                });
  return table;
}

const RecordTable& record_table(RecordTag<ForEach>) {
  static const RecordTable table("ForEach", {
                                                field<&ForEach::param>("param").required(),
                                                field<&ForEach::tag>("tag"),
                                            });
  return table;
}

// The two flags are left out when false, which is also their default, so they read back unchanged.
// As an array, ["number", false, 1.5] sets type, required and default in this order.
const RecordTable& record_table(RecordTag<Param>) {
  static const RecordTable table("Param", {
                                              field<&Param::type>("type").required(),
                                              field<&Param::required>("required").omit_false(),
                                              field<&Param::default_>("default"),
                                              field<&Param::values>("values"),
                                              field<&Param::alert>("alert").omit_false(),
                                              field<&Param::description>("description"),
                                          });
  return table;
}

// `window` and `for` are required but stand third and fourth, so an array must have at least four
// elements, with null for an unused `expr` or `absent`. Neither of these two is required, and
// having both is accepted as well.
const RecordTable& record_table(RecordTag<Alert>) {
  static const RecordTable table("Alert", {
                                              field<&Alert::expr>("expr"),
                                              field<&Alert::absent>("absent"),
                                              field<&Alert::window>("window").required(),
                                              field<&Alert::for_>("for").required(),
                                              field<&Alert::summary>("summary"),
                                              field<&Alert::description>("description"),
                                              field<&Alert::labels>("labels"),
                                          });
  return table;
}

// ForEach is read through an entry that takes its Json by value, while the other four types get
// the from_value forms, which take a const reference. The writers cover all five types.
WICK_DEFINE_READ_ENTRY(ForEach, for_each)

WICK_DEFINE_TEXT_FORM(UseDefaults, use_defaults)
WICK_DEFINE_TEXT_FORM(UseMap, use_map)
WICK_DEFINE_TEXT_FORM(AlertMap, alert_map)
WICK_DEFINE_TEXT_FORM(ParamMap, param_map)

WICK_DEFINE_WRITER(UseDefaults, use_defaults)
WICK_DEFINE_WRITER(ForEach, for_each)
WICK_DEFINE_WRITER(UseMap, use_map)
WICK_DEFINE_WRITER(AlertMap, alert_map)
WICK_DEFINE_WRITER(ParamMap, param_map)

}  // namespace wick
