// The server of bench/pages_memory: a long paged listing over HTTPS on
// 127.0.0.1, from the scripted test server, with a CA of its own made in a
// temporary directory (removed when the server ends).
//
//   serve_paged_listing PATH PAGES PER_PAGE ITEM
//
// Answers every GET whose target begins with PATH (a path, a query after
// it) with a page of PER_PAGE copies of ITEM (a JSON text): the first page
// when the target names no cursor, page N for "cursor=pN", each with the
// cursor of the next but the last. Each page is made when it is asked for.
// Prints, one a line, the server URL and the CA certificate file. Serves
// until stdin closes or a SIGTERM, SIGINT or SIGHUP comes.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "serve_until_stopped.h"

int main(int argc, char** argv) {
  const int pages = argc == 5 ? std::atoi(argv[2]) : 0;
  const int per_page = argc == 5 ? std::atoi(argv[3]) : 0;
  if (pages < 1 || per_page < 1) {
    std::fprintf(stderr, "usage: serve_paged_listing PATH PAGES PER_PAGE ITEM\n");
    return 2;
  }
  const std::string item = argv[4];

  const sigset_t stop_signals = block_stop_signals();
  wick::TestServer server;
  server.on_prefix("GET", argv[1], [=](const wick::RecordedRequest& request) {
    int page = 0;
    if (const std::size_t at = request.target.find("cursor=p"); at != std::string::npos) {
      page = std::atoi(request.target.c_str() + at + 8);
    }
    std::string body = R"({"items":[)";
    body.reserve(body.size() + static_cast<std::size_t>(per_page) * (item.size() + 1) + 40);
    for (int i = 0; i < per_page; ++i) {
      if (i > 0) body += ',';
      body += item;
    }
    body += ']';
    if (page + 1 < pages) body += R"(,"next_cursor":"p)" + std::to_string(page + 1) + '"';
    body += '}';
    return wick::json_reply(200, std::move(body));
  });
  return serve_until_stopped(stop_signals, server.url() + "\n" + wick::test_pki().ca.cert().string() + "\n");
}
