/*
 * Ties the JSON names of Usage documents to struct members for the generic record reader and
 * writer. Each record_table overload builds its table once, on first call, and hands out the same
 * reference afterwards. Field order counts: array documents are read by position, and the
 * unknown-field message lists names in that order.
 */
#include "spec/usage_records.h"

#include "spec/record_entries.h"

namespace wick {

// A required match may still be empty; always_written keeps it as [] on output, because a document
// without the key would be refused when read back.
const RecordTable& record_table(RecordTag<Product>) {
  static const RecordTable table("Product", {
                                                field<&Product::name>("name").required(),
                                                field<&Product::match>("match").required().always_written(),
                                            });
  return table;
}

const RecordTable& record_table(RecordTag<UsageApps>) {
  static const RecordTable table("UsageApps", {field<&UsageApps::unmapped>("unmapped")});
  return table;
}

const RecordTable& record_table(RecordTag<UsageWeb>) {
  static const RecordTable table("UsageWeb", {
                                                 field<&UsageWeb::domains>("domains").required().always_written(),
                                                 field<&UsageWeb::idleThreshold>("idleThreshold"),
                                             });
  return table;
}

// The three required fields come first, so [{}, "1h", 9000] is a complete array document.
const RecordTable& record_table(RecordTag<Usage>) {
  static const RecordTable table("Usage", {
                                              field<&Usage::selector>("selector").required(),
                                              field<&Usage::interval>("interval").required(),
                                              field<&Usage::port>("port").required(),
                                              field<&Usage::products>("products"),
                                              field<&Usage::apps>("apps"),
                                              field<&Usage::web>("web"),
                                          });
  return table;
}

WICK_DEFINE_READ_ENTRY(Usage, usage)
WICK_DEFINE_WRITER(Usage, usage)

}  // namespace wick
