// The server of bench/pull_kills: spec revisions over HTTPS on 127.0.0.1,
// from the scripted test server, with a CA of its own made in a temporary
// directory (removed when the server ends).
//
//   serve_revisions [FILES [DELAY_MS]]   (default 2000 files, no delay)
//
// Revisions 1, 2 and 3 hold FILES layer files each, every one different
// from one revision to the next; revision 1 also holds a tenth more route
// files, which the later ones lack, and the later ones a tenth more
// template files of their own. The latest revision is 2. Every archive is
// answered after DELAY_MS. Prints the server URL and the CA certificate
// file, one a line. Serves until stdin closes or a SIGTERM, SIGINT or SIGHUP
// comes.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/testing/test_server.h"
#include "serve_until_stopped.h"
#include "workcopy/testing/archive_builder.h"

namespace {

std::string archive(int revision, int files) {
  wick::testing::TarBuilder tar;
  char name[64];
  for (int i = 0; i < files; ++i) {
    std::snprintf(name, sizeof name, "layers/g%02d/f%05d.toml", i % 20, i);
    tar.file(name, "# r" + std::to_string(revision) + "\n" + std::string(200 + i % 300, 'x') + "\n");
  }
  for (int i = 0; i < files / 10; ++i) {
    if (revision == 1) {
      std::snprintf(name, sizeof name, "routes/r%05d.toml", i);
    } else {
      std::snprintf(name, sizeof name, "templates/r%d/t%05d.toml", revision, i);
    }
    tar.file(name, std::string("# ") + name + "\n");
  }
  return wick::testing::gzip(tar.finish());
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int delay_ms = argc > 2 ? std::atoi(argv[2]) : 0;
  if (files < 1 || delay_ms < 0) {
    std::fprintf(stderr, "usage: serve_revisions [FILES [DELAY_MS]]\n");
    return 2;
  }

  const sigset_t stop_signals = block_stop_signals();

  wick::TestServer server;
  server.on("GET", "/api/v1/spec/revisions/latest", wick::json_reply(200, R"({"revision": 2})"));
  for (int revision = 1; revision <= 3; ++revision) {
    wick::ScriptedReply reply{200, {{"content-type", "application/gzip"}}, archive(revision, files)};
    reply.delay = std::chrono::milliseconds(delay_ms);
    server.on("GET", "/api/v1/spec/revisions/" + std::to_string(revision) + "/archive", reply);
  }
  const std::string lines = server.url() + "\n" + wick::test_pki().ca.cert().string() + "\n";
  return serve_until_stopped(stop_signals, lines);
}
