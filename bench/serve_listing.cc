// The server of bench/list_memory: one listing reply over HTTPS on
// 127.0.0.1, from the scripted test server, with a CA of its own made in a
// temporary directory (removed when the server ends).
//
//   serve_listing TARGET FILE
//
// Answers GET TARGET (a path with its query) with status 200 and the bytes
// of FILE as a JSON body, every time it is asked. Prints, one a line, the
// server URL and the CA certificate file. Serves until stdin closes or a
// SIGTERM, SIGINT or SIGHUP comes.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "serve_until_stopped.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: serve_listing TARGET FILE\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "serve_listing: cannot read %s\n", argv[2]);
    return 1;
  }
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const sigset_t stop_signals = block_stop_signals();
  wick::TestServer server;
  server.on("GET", argv[1], wick::json_reply(200, std::move(body)));
  return serve_until_stopped(stop_signals, server.url() + "\n" + wick::test_pki().ca.cert().string() + "\n");
}
