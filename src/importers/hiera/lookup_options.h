// What the lookup_options of Hiera data files say of the keys the import
// writes, as Puppet's lookup applies them. A host's lookup_options are
// those of the data files it reads, merged level over level as a hash
// merge does: for one lookup_options key the upper level's options replace
// the lower level's whole. A key's options are those under its own name,
// else those of the first pattern ("^...") that matches it. Options with
// which the lookup fails, or hands the module another value than a layer
// holds, refuse the import; those that leave the value as it is do not.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace wick {

struct HieraLookupOptions {
  // One data file's lookup_options, its keys and values interpolated as a
  // lookup reads them.
  struct File {
    std::string source;
    // Read by every host: the level's path names no variable.
    bool every_host = true;
    Json options;  // a hash, or null where it is written null
  };
  std::vector<File> files;  // in the hierarchy's order
  // Keys given a hash or deep merge where a host looks them up, as
  // check_lookup_options finds them.
  std::set<std::string> merge_keys;
};

// Adds what `document` (a data file's, a mapping) says in lookup_options.
// lookup_options that is not a hash (null aside), or whose interpolation
// a lookup refuses, is refused: Puppet's lookup then fails for every key.
Status read_lookup_options(const Json& document, const std::string& source, bool every_host,
                           HieraLookupOptions& options);

// The options of each key of `values` (each with the values the data files
// give it) for every host: for the keys a layer holds (`written`), the
// refusal where they fail its lookup or change the value it hands the
// module, naming the file, lookup_options, the key and the option; for the
// keys the module looks up (`looked_up`) that no data file sets, the
// refusal where their options fail its lookup. Fills `merge_keys`.
Status check_lookup_options(HieraLookupOptions& options, const std::map<std::string, std::vector<Json>>& values,
                            const std::set<std::string>& written, const std::set<std::string>& looked_up);

}  // namespace wick
