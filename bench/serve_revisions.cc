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
// answered after DELAY_MS. Each file is also served alone, as `restore`
// asks for it (404 for a file the revision lacks). Prints the server URL and the CA certificate
// file, one a line. Serves until stdin closes or a SIGTERM, SIGINT or SIGHUP
// comes.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "api/testing/test_server.h"
#include "serve_until_stopped.h"
#include "workcopy/testing/archive_builder.h"

namespace {

// The files of `revision`, by path.
std::map<std::string, std::string> revision_files(int revision, int files) {
  std::map<std::string, std::string> tree;
  char name[64];
  for (int i = 0; i < files; ++i) {
    std::snprintf(name, sizeof name, "layers/g%02d/f%05d.toml", i % 20, i);
    tree[name] = "# r" + std::to_string(revision) + "\n" + std::string(200 + i % 300, 'x') + "\n";
  }
  for (int i = 0; i < files / 10; ++i) {
    if (revision == 1) {
      std::snprintf(name, sizeof name, "routes/r%05d.toml", i);
    } else {
      std::snprintf(name, sizeof name, "templates/r%d/t%05d.toml", revision, i);
    }
    tree[name] = std::string("# ") + name + "\n";
  }
  return tree;
}

std::string archive(const std::map<std::string, std::string>& tree) {
  wick::testing::TarBuilder tar;
  for (const auto& [path, content] : tree) tar.file(path, content);
  return wick::testing::gzip(tar.finish());
}

// The value of a query's `path`, its %XX escapes decoded.
std::string query_path(const std::string& target) {
  const std::size_t at = target.find("?path=");
  std::string path;
  for (std::size_t i = at == std::string::npos ? target.size() : at + 6; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size()) {
      path += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += target[i];
    }
  }
  return path;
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
    auto tree = std::make_shared<const std::map<std::string, std::string>>(revision_files(revision, files));
    const std::string prefix = "/api/v1/spec/revisions/" + std::to_string(revision);
    wick::ScriptedReply reply{200, {{"content-type", "application/gzip"}}, archive(*tree)};
    // The archive held back on the server's own thread, as a slow one sends it.
    server.on_prefix("GET", prefix + "/archive", [reply, delay_ms](const wick::RecordedRequest&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      return reply;
    });
    server.on("GET", prefix, wick::json_reply(200, R"({"revision": )" + std::to_string(revision) + "}"));
    server.on_prefix("GET", prefix + "/files?", [tree](const wick::RecordedRequest& request) {
      const auto file = tree->find(query_path(request.target));
      if (file == tree->end()) return wick::json_reply(404, R"({"error": "not found"})");
      return wick::ScriptedReply{200, {{"content-type", "application/toml"}}, file->second};
    });
  }
  const std::string lines = server.url() + "\n" + wick::test_pki().ca.cert().string() + "\n";
  return serve_until_stopped(stop_signals, lines);
}
