/*
 * Defines the tables that drive reading and writing of Secret and of the two records nested in it.
 * The generic engine reaches the nested tables through the types of Secret's optional members. The
 * order of the fields is part of the format, because the array form fills field i from element i.
 */
#include "spec/secret_records.h"

#include "spec/record_entries.h"

namespace wick {

const RecordTable& record_table(RecordTag<SecretSource>) {
  // The table keeps its name and keys as string_views, so they must outlive this static; string
  // literals do.
  static const RecordTable table("SecretSource", {
                                                     field<&SecretSource::connection>("connection").required(),
                                                     field<&SecretSource::path>("path").required(),
                                                     field<&SecretSource::key>("key"),
                                                 });
  return table;
}

const RecordTable& record_table(RecordTag<SecretConstraints>) {
  // Neither key is required, so {} and [] both read as the defaults. On writing, charset always
  // appears and an unset maxLength is left out.
  static const RecordTable table("SecretConstraints", {
                                                          field<&SecretConstraints::charset>("charset"),
                                                          field<&SecretConstraints::maxLength>("maxLength"),
                                                      });
  return table;
}

const RecordTable& record_table(RecordTag<Secret>) {
  // With grant second, ["high", {}] fills minAssurance and then grant, while ["high"] is refused
  // at index 1.
  static const RecordTable table("Secret", {
                                               field<&Secret::minAssurance>("minAssurance"),
                                               field<&Secret::grant>("grant").required(),
                                               field<&Secret::constraints>("constraints"),
                                               field<&Secret::source>("source"),
                                           });
  return table;
}

WICK_DEFINE_READ_ENTRY(Secret, secret)
WICK_DEFINE_WRITER(Secret, secret)

}  // namespace wick
