// What the lookup_options of Hiera data files say of the keys the import
// writes: the keys a hash or deep merge gathers from every level, and the
// options with which Puppet's lookup hands a module another value than the
// one the data files hold, which no layer can stand for.
#pragma once

#include <map>
#include <set>
#include <string>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct HieraLookupOptions {
  // Keys given a hash or deep merge by any data file.
  std::set<std::string> merge_keys;
  // Keys given convert_to or a unique merge, each with the first data file
  // and option that do: a lookup hands the module the value converted, or
  // an array of the values it finds.
  struct Changing {
    std::string source;
    std::string option;  // as the refusal names it: "convert_to \"Sensitive\""
  };
  std::map<std::string, Changing> changing;
};

// Adds what `document` (a data file's, a mapping) says in lookup_options.
// lookup_options that is not a hash (null aside) is refused: Puppet's
// lookup then fails for every key.
Status read_lookup_options(const Json& document, const std::string& source, HieraLookupOptions& options);

// The refusal where lookup_options change the value of one of the keys the
// import writes (`written`, whole keys: "telegraf::inputs").
Status check_changed_values(const HieraLookupOptions& options, const std::set<std::string>& written);

}  // namespace wick
