// What sets the agents' YAML loaders apart, one row per loader: the YAML
// reader walks every document alike and asks the row of the loader it reads
// for wherever they part.
#pragma once

#include <span>
#include <string_view>

#include "importers/yaml_graph.h"
#include "importers/yaml_reader.h"

namespace wick {

struct YamlLoader {
  YamlTypes types;
  // As messages name it: "the Beats' YAML loader".
  std::string_view name;
  // Merge keys (<<) merge (YAML 1.1); else one is refused.
  bool merges = false;
  // A quoted "<<" is a merge key too, though not one tagged !!str.
  bool merges_quoted_key = false;
  // An alias of an anchored merge key merges; else it is the key "<<".
  bool merges_aliased_key = false;
  // A merge key holding no mapping or list of mappings refuses the file;
  // else the loader keeps it as the key "<<", which is noted.
  bool refuses_unmerged = false;
  // A scalar tagged "!" is typed as if it were untagged.
  bool types_non_specific = false;
  // A scalar tagged !!merge is typed as if it were untagged; else it is
  // text, as under a tag the loader resolves no scalar of.
  bool types_merge_tagged = false;
  // Keys are told apart by the kind the loader reads them as (the number 8
  // and the text "8" are two keys), and named as the lookup names them.
  bool keys_by_kind = false;
  // A key the loader reads as null is refused.
  bool refuses_null_key = false;
  // A key the loader types as other than text is refused.
  bool text_keys_only = false;
  // The loader's own spellings of tags (psych_local_tag): nullptr where it
  // reads every tag of the document's own as no other.
  YamlLocalTags local_tags = nullptr;
  // Psych's Ruby tags, !!omap and !!set are read as Psych reads them
  // (psych_tags.h).
  bool psych_tags = false;
  // A \/ escape in double quotes is refused, as the older libyaml the
  // loader was ported from refuses it.
  bool refuses_slash_escape = false;
  // A %YAML directive other than 1.1 is refused.
  bool yaml_11_only = false;
  // A later document, even an empty one, is refused; else it is never
  // read, and noted where it holds anything.
  bool one_document = false;
  // A second byte order mark before the text is refused: the loader
  // misreads it.
  bool refuses_second_mark = false;
  // A byte order mark that begins a later line is a character of that line,
  // where libyaml skips it and reads the line one column right.
  bool keeps_later_marks = false;
};

// The row of the loader that reads `types`.
const YamlLoader& yaml_loader(YamlTypes types);

// Every loader's row.
std::span<const YamlLoader> yaml_loaders();

}  // namespace wick
