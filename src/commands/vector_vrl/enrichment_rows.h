// Rows of an enrichment table (the --table NAME=FILE files of the remap
// tool command), from its JSON form or its comma-separated form. Choosing the
// form and reading the header line belong to the table reader.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// The items of a JSON array, each of which must be an object, as rows.
// Fails with "a JSON table is an array of objects" (and no rows).
Result<std::vector<Json>> json_table_rows(const Json& items);

// The next line of a comma-separated table that is not blank, trimmed,
// taken from the front of `lines` (which it consumes); nullopt at the end.
// Lines split at line feeds.
std::optional<std::string_view> next_table_line(std::string_view& lines);

// The cells of one line: split at every "," and trimmed; quotes mean
// nothing.
std::vector<std::string_view> table_cells(std::string_view line);

// The next row of a comma-separated table, taken from the front of `lines`
// (which it consumes): an object mapping each column to its cell text;
// nullopt at the end of the table. Lines split at line feeds; blank lines are
// skipped and not counted; cells are split at every "," and trimmed; quotes
// mean nothing. `rows_read` counts the data rows read so far, for the error
// "row {}: {} cells for {} columns" (the header being row 1).
Result<std::optional<Json>> csv_table_row(const std::vector<std::string>& columns, std::string_view& lines,
                                          std::size_t rows_read);

}  // namespace wick
