// A spec revision as the server sends it to `spec pull` and `rebase`: the
// gzip of a tar of its files, at the revision's archive path.
#pragma once

#include <map>
#include <string>

#include "api/testing/test_server.h"

namespace wick {

ScriptedReply revision_archive_reply(const std::map<std::string, std::string>& files);

// "/api/v1/spec/revisions/{revision}/archive"
std::string revision_archive_target(int revision);

}  // namespace wick
