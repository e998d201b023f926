// A boolean option as the Beats read it: their configuration library turns
// a text into a boolean as Go's strconv.ParseBool does, and refuses to start
// on any other value.
#pragma once

#include <optional>
#include <string_view>

#include "core/error.h"
#include "core/json.h"

namespace wick {

// A YAML boolean, or one of the texts 1 t T TRUE true True (true) and
// 0 f F FALSE false False (false). Absent or null: nothing, the option's
// default. Any other value is an ImportParseError "{where} is {value},
// which the Beat does not read as a boolean{consequence}; write true or
// false", `where` naming the file and the key as "{file}: {key}". A text
// holding a ${NAME} or ${NAME:default} reference, whose value the Beat puts
// in its place (from the keystore or the environment) when it starts, is
// the ImportParseError "{where} is {value}, which the Beat takes from the
// variable {NAME} when it starts; the import cannot know its value: write
// true or false", NAME the first reference's.
Result<std::optional<bool>> beat_bool(const std::optional<Json>& value, std::string_view where,
                                      std::string_view consequence = " and refuses to start with");

}  // namespace wick
