// A scripted HTTPS server for tests, on 127.0.0.1 at a free port.
//
// Replies are scripted per method and request target (path and query, byte
// for byte as sent). A target scripted with several replies gives them in
// order and then repeats the last one, which serves retry tests. Anything
// unscripted gets a 404 whose plain-text body names the request. Every
// complete request is recorded in arrival order.
//
//   TestServer server;                       // certificate from test_pki()
//   server.on("GET", "/api/v1/me", json_reply(200, R"({"display_name":"Ann"})"));
//   server.on("GET", "/api/v1/hosts?limit=1000",
//             {json_reply(503, "{}", {{"retry-after", "0"}}), json_reply(200, "[]")});
//   ... run the client with WICKCTL_SERVER=server.url(),
//       WICKCTL_CA_CERT=test_pki().ca.cert() ...
//   server.requests()[0].header("authorization")  // "Bearer wkt_..."
//
// The server stops when destroyed; connections are served concurrently, each
// on its own thread, with keep-alive.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/http_message.h"
#include "api/testing/test_pki.h"

namespace wick {

// Replies held back until the test lets them go. The server reads the
// request, then waits here to answer it; held and never let go, the reply
// never comes while the server runs (the server lets it go as it stops).
// How long anything takes plays no part: the test waits for the request to
// be held, does what it must meanwhile, then lets the reply go.
class ReplyHold {
 public:
  // Waits until a request is held here, however long that takes; gives its
  // target.
  std::string wait_for_request() const;
  // Lets every reply held here go, and the later ones at once.
  void release();
  // The server's side: notes the request's target and waits until released.
  void hold(const std::string& target);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> held_;
  bool released_ = false;
};

struct ScriptedReply {
  enum class Fault {
    None,
    // Close the connection without a reply: a lost connection.
    CloseBeforeReply,
    // Send the head and part of the body, then close: the body fails to arrive.
    CloseInBody,
    // A chunked reply whose `body` repeats as chunk after chunk until the
    // client hangs up: a body without end.
    EndlessBody,
  };

  std::uint16_t status = 200;
  // Sent as given, byte for byte; "content-length" is added by the server.
  HeaderList headers;
  std::string body;
  Fault fault = Fault::None;
  // When set, the server holds the reply back until the test lets it go
  // (ReplyHold): a download still under way, or a server that never
  // answers.
  std::shared_ptr<ReplyHold> hold = nullptr;
  // The body in chunks, without a "content-length": a server that streams
  // a reply whose length it does not announce.
  bool chunked = false;
};

// A reply with "content-type: application/json" and the extra headers.
ScriptedReply json_reply(std::uint16_t status, std::string body, HeaderList headers = {});

// A connection dropped before any reply.
ScriptedReply dropped_connection();

struct RecordedRequest {
  std::string method;
  std::string target;  // raw path and query
  HeaderList headers;  // names as the client sent them
  std::string body;
  // The subject of the client's certificate ("/CN=client"), empty when the
  // client presented none.
  std::string client_subject;
  // The bytes of the head: the request line, the headers and the blank
  // line after them.
  std::size_t head_size = 0;

  // The first header of that name, names compared without ASCII case.
  std::optional<std::string> header(std::string_view name) const;
};

class TestServer {
 public:
  struct Options {
    // The server's certificate; empty paths take test_pki().server.
    TestCertificate certificate;
    // When set, the server asks for a client certificate and refuses the
    // handshake without one signed by this CA.
    std::optional<std::filesystem::path> client_ca;
    // With `client_ca`: the server asks for a client certificate but also
    // serves a client that presents none (its `client_subject` is empty).
    bool client_cert_optional = false;
    // Plain HTTP instead of TLS: url() is "http://127.0.0.1:{port}".
    bool plain_http = false;
    // A peer across a network that is slow to read: it takes Ethernet's
    // segment size (1,448 bytes) and a small window, and reads a
    // connection's first request only after a pause, so that a client
    // whose socket does not take its whole request at once sends the rest
    // into a full window.
    bool distant_peer = false;
    // A proxy: plain HTTP, it answers a CONNECT it has no script for with
    // "200 Connection established" and then passes the bytes both ways
    // between its client and 127.0.0.1 at this port, whatever host the
    // CONNECT names. Each CONNECT is recorded as a request (its head size
    // too); a scripted reply to it goes back instead, and the connection
    // ends there. Other requests are served as by any plain server.
    std::optional<std::uint16_t> tunnel_to;
  };

  TestServer();
  explicit TestServer(Options options);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // "https://127.0.0.1:{port}", or "http://" for plain HTTP and a proxy.
  std::string url() const;
  std::uint16_t port() const;

  // Scripts the replies to `method` `target`, replacing an earlier script.
  TestServer& on(const std::string& method, const std::string& target, ScriptedReply reply);
  TestServer& on(const std::string& method, const std::string& target, std::vector<ScriptedReply> replies);
  // Replies to every `method` request whose target begins with `prefix`
  // and has no script of its own, with what `reply` makes of it: a
  // collection of endless pages, say.
  using Responder = std::function<ScriptedReply(const RecordedRequest&)>;
  TestServer& on_prefix(const std::string& method, const std::string& prefix, Responder reply);

  std::vector<RecordedRequest> requests() const;
  // The number of TLS handshakes that failed (an untrusted certificate, a
  // missing client certificate).
  int failed_handshakes() const;
  // Waits until `count` connections have been accepted, however long that
  // takes, and returns how many were. A client may give up on a connection
  // before the server's threads get to it, or cut its handshake short, so a
  // request count alone can miss an attempt the client made. A client that
  // made fewer leaves the test to its time limit.
  int wait_for_connections(int count) const;
  // The connections accepted so far.
  int connections() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace wick
