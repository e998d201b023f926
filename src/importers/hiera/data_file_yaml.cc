#include "importers/hiera/data_file_yaml.h"

#include <string>

#include "core/json.h"
#include "core/unicode.h"

namespace wick {

namespace {

constexpr std::string_view kOneMark =
    "the text begins with a byte order mark (EF BB BF), which Puppet hands its YAML loader with the text: it reads "
    "the first line one column right of the lines below";

}  // namespace

Result<Json> read_hiera_data_yaml(std::string_view text, std::vector<YamlNote>& notes) {
  if (!text.starts_with(kUtf8ByteOrderMark)) return read_yaml(text, YamlTypes::puppet, &notes);
  const std::string_view written = text.substr(kUtf8ByteOrderMark.size());
  if (written.starts_with(kUtf8ByteOrderMark)) {
    return Error(
        "the text begins with two byte order marks (EF BB BF EF BB BF), which Puppet hands its YAML loader with the "
        "text: it takes the second for a character of the first line, and refuses the file or misnames its first "
        "key; save it without them");
  }
  Result<Json> given = read_yaml_as_given(text, YamlTypes::puppet, &notes);
  if (!given) return std::move(given).error().context(std::string(kOneMark) + "; save it without the mark");
  // Read one column right, the first line's key ends the document where a
  // key of the lines below follows it.
  const Result<Json> as_written = read_yaml(written, YamlTypes::puppet);
  // Compared as written out: nan, which a value may be, equals nothing.
  if (!as_written || as_written->dump() != given->dump()) {
    return Error(std::string(kOneMark) + ", and keeps the key there alone; save it without the mark");
  }
  return given;
}

}  // namespace wick
