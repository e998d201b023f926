// The server of bench/list: a long host listing over HTTPS on 127.0.0.1,
// from the scripted test server, with a CA of its own made in a temporary
// directory (removed when the server ends).
//
//   serve_pages [PAGES [PER_PAGE [CURSOR_BYTES]]]
//   (default 10 pages of 1000 hosts, cursors as short as they come)
//
// Prints, one a line: the server URL, the CA certificate file, the URL of
// an empty listing (`hosts --kind none`), then, without CURSOR_BYTES, the
// URL of every page of the listing, first to last. Every cursor is
// CURSOR_BYTES long, when that is longer than the cursor. Answers each line read from stdin with the number
// of connections accepted so far. The page URLs are the very requests `wickctl
// hosts` sends as it follows the cursors, so a client given them all reads
// the same bytes. Each reply is scripted once and repeats for every
// request. Serves until stdin closes or a SIGTERM, SIGINT or SIGHUP comes.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/http_message.h"
#include "api/testing/made_up_host.h"
#include "api/testing/paged_transport.h"
#include "api/testing/test_server.h"
#include "serve_until_stopped.h"

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 10;
  const int per_page = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int cursor_bytes = argc > 3 ? std::atoi(argv[3]) : 0;
  if (pages < 1 || per_page < 1 || cursor_bytes < 0) {
    std::fprintf(stderr, "usage: serve_pages [PAGES [PER_PAGE [CURSOR_BYTES]]]\n");
    return 2;
  }

  const sigset_t stop_signals = block_stop_signals();

  wick::TestServer server;
  const std::string empty_target = "/api/v1/hosts?kind=none&limit=1000";
  server.on("GET", empty_target, wick::json_reply(200, R"({"items": []})"));
  const wick::PagedTransport listing(
      pages, per_page, [](int index, bool) { return wick::made_up_host(index); },
      static_cast<std::size_t>(cursor_bytes));
  const std::string first = "/api/v1/hosts?limit=1000";
  std::string lines =
      server.url() + "\n" + wick::test_pki().ca.cert().string() + "\n" + server.url() + empty_target + "\n";
  for (int page = 0; page < pages; ++page) {
    const std::string target =
        page == 0 ? first : first + "&cursor=" + wick::paged_cursor(page, static_cast<std::size_t>(cursor_bytes));
    auto reply = listing.send(wick::ApiRequest(wick::HttpMethod::Get, target));
    if (!reply) {
      std::fprintf(stderr, "serve_pages: %s\n", reply.error().to_string().c_str());
      return 1;
    }
    server.on("GET", target, wick::json_reply(200, std::move(reply->body)));
    if (argc <= 3) lines += server.url() + target + "\n";
  }
  return serve_until_stopped(stop_signals, lines, [&server] { return std::to_string(server.connections()); });
}
