/*
 * Packs files into a gzipped tar reply and builds the path it is served at. The map is sorted, so
 * the tar entries are added in path order whatever order the test lists them in.
 */
#include "commands/testing/revision_archive_reply.h"

#include "workcopy/testing/archive_builder.h"

namespace wick {

ScriptedReply revision_archive_reply(const std::map<std::string, std::string>& files) {
  testing::TarBuilder tar;
  for (const auto& [path, content] : files) tar.file(path, content);
  return ScriptedReply{200, {{"content-type", "application/gzip"}}, testing::gzip(tar.finish())};
}

std::string revision_archive_target(int revision) {
  return "/api/v1/spec/revisions/" + std::to_string(revision) + "/archive";
}

}  // namespace wick
