#include "workcopy/revision_archive.h"

#include "checks/spec_file.h"
#include "core/file_context.h"
#include "core/unicode.h"
#include "workcopy/gzip_reader.h"
#include "workcopy/tar_reader.h"

namespace wick {
namespace {

// A name as it shows in a message: as it is, or quoted when it holds
// characters that would act on a terminal.
std::string shown_name(std::string_view name) { return has_control_character(name) ? quoted(name) : std::string(name); }

}  // namespace

Result<SpecTree> unpack_revision_archive(std::string_view bytes, const ArchiveLimits& limits,
                                         std::vector<std::string>* sparse_skipped) {
  if (bytes.size() > limits.body) {
    return Error("archive larger than " + std::to_string(limits.body) + " bytes");
  }
  GzipReader gzip(bytes, limits.stream);
  TarReader tar(gzip, limits.member);
  SpecTree tree;
  for (;;) {
    WICK_ASSIGN(std::optional<TarMember> member, tar.next());
    if (!member) {
      // The tar reader stops at its end marker; the rest of the gzip member
      // is read too, so that a damaged stream fails before anything is used.
      WICK_TRY(gzip.read_to_end());
      return tree;
    }
    if (member->type == 'S' && sparse_skipped) sparse_skipped->push_back(std::move(member->name));
    if (!member->is_regular()) continue;
    if (!is_valid_utf8(member->name)) {
      return Error("archive member name is not UTF-8: " + quoted(lossy_utf8(member->name)));
    }
    if (!is_valid_spec_path(member->name)) {
      return Error("archive contains an invalid path " + shown_name(member->name));
    }
    tree.insert_or_assign(std::move(member->name), std::move(member->data));
  }
}

}  // namespace wick
