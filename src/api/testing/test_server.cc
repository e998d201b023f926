/*
 * Runs a small HTTP/1.1 server inside the test process, on raw sockets and OpenSSL. The
 * constructor binds and starts an acceptor thread; accept_loop gives each connection a thread that
 * runs serve, which does the handshake if there is a TLS context and then loops in serve_requests:
 * read a head and body, choose a reply, write it. Connection hides whether the bytes pass through
 * TLS. The test and the connection threads share State, whose mutex guards the scripts and
 * records. The destructor has to wake blocked threads before it joins them, so a new blocking step
 * needs a way to be woken there.
 */
#include "api/testing/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace wick {
namespace {

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string reason_phrase(std::uint16_t status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 422:
      return "Unprocessable Entity";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// One connection, over TLS or plain, read as a stream of HTTP/1.1
// requests.
class Connection {
 public:
  explicit Connection(SSL* ssl) : ssl_(ssl) {}
  explicit Connection(int fd) : fd_(fd) {}

  // Reads up to and including the blank line after the head; false at the
  // end of the stream.
  bool read_head(std::string& head) {
    for (;;) {
      // The buffer is searched before the socket is read, since one read can bring several
      // requests. What follows the blank line stays in buffer_ for the body or the next head.
      const auto end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        head = buffer_.substr(0, end + 4);
        buffer_.erase(0, end + 4);
        return true;
      }
      if (!fill()) return false;
    }
  }

  bool read_exactly(std::size_t size, std::string& out) {
    while (buffer_.size() < size) {
      if (!fill()) return false;
    }
    out = buffer_.substr(0, size);
    buffer_.erase(0, size);
    return true;
  }

  bool read_line(std::string& line) {
    for (;;) {
      const auto end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return true;
      }
      if (!fill()) return false;
    }
  }

  // The plain socket's descriptor and the bytes read past the last head,
  // for a proxy that passes the connection on.
  int fd() const { return fd_; }
  std::string take_buffered() { return std::exchange(buffer_, std::string()); }

  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      const long n = ssl_ != nullptr ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                                     : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  bool fill() {
    char chunk[16384];
    const long n = ssl_ != nullptr ? SSL_read(ssl_, chunk, sizeof chunk) : ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  SSL* ssl_ = nullptr;
  int fd_ = -1;
  std::string buffer_;
};

// Parses the head into `request`; false when it is not HTTP.
bool parse_head(const std::string& head, RecordedRequest& request) {
  // Relies on read_head, whose heads end in a blank line, so each search for a line end finds one.
  // For "GET /a HTTP/1.1" the blanks are at 3 and 6, and the target is the 2 characters from 4.
  std::size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const auto first_blank = request_line.find(' ');
  const auto second_blank = request_line.find(' ', first_blank + 1);
  if (first_blank == std::string::npos || second_blank == std::string::npos) return false;
  request.method = request_line.substr(0, first_blank);
  request.target = request_line.substr(first_blank + 1, second_blank - first_blank - 1);
  std::size_t pos = line_end + 2;
  while (pos < head.size()) {
    line_end = head.find("\r\n", pos);
    const std::string line = head.substr(pos, line_end - pos);
    pos = line_end + 2;
    if (line.empty()) break;
    const auto colon = line.find(':');
    if (colon == std::string::npos) return false;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  return true;
}

// A content-length decides first; without one, a body that is not chunked counts as empty. False
// means the stream ended inside the body, and the request then goes unrecorded.
bool read_body(Connection& connection, RecordedRequest& request) {
  if (auto length = request.header("content-length")) {
    return connection.read_exactly(std::stoul(*length), request.body);
  }
  if (lower(request.header("transfer-encoding").value_or("")) != "chunked") return true;
  for (;;) {
    std::string line;
    if (!connection.read_line(line)) return false;
    const std::size_t size = std::stoul(line, nullptr, 16);
    if (size == 0) {
      // Trailer lines up to the blank one.
      do {
        if (!connection.read_line(line)) return false;
      } while (!line.empty());
      return true;
    }
    std::string chunk;
    // The two extra bytes are the line break after the chunk's data: for size 5 it takes 7 bytes
    // and keeps 5. Left in the buffer, they would be read as an empty size line.
    if (!connection.read_exactly(size + 2, chunk)) return false;
    request.body += chunk.substr(0, size);
  }
}

std::string status_and_headers(const ScriptedReply& reply) {
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) + "\r\n";
  for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
  return head;
}

// The length is passed in rather than taken from the body, because CloseInBody announces more than
// it sends.
std::string reply_head(const ScriptedReply& reply, std::size_t content_length) {
  return status_and_headers(reply) + "content-length: " + std::to_string(content_length) + "\r\n\r\n";
}

// The whole body in chunks of at most 16 KiB, then the last chunk.
bool write_chunked(Connection& connection, const ScriptedReply& reply) {
  std::string out = status_and_headers(reply) + "transfer-encoding: chunked\r\n\r\n";
  // A body of 20000 bytes goes out as chunks of 16384 and 3616 bytes, with the sizes written
  // "4000" and "e20". An empty body skips the loop and sends the last chunk alone.
  for (std::size_t at = 0; at < reply.body.size(); at += 16384) {
    const std::string_view chunk = std::string_view(reply.body).substr(at, 16384);
    std::stringstream size;
    size << std::hex << chunk.size();
    out += size.str() + "\r\n";
    out += chunk;
    out += "\r\n";
  }
  return connection.write(out + "0\r\n\r\n");
}

// Writes chunks of the body until the client goes away (or the server
// stops and shuts the connection).
void write_endless(Connection& connection, const ScriptedReply& reply) {
  // An empty body is replaced by blanks, because a chunk of size 0 would tell the client that the
  // body is complete.
  std::string chunk = reply.body.empty() ? std::string(16384, ' ') : reply.body;
  std::stringstream size;
  size << std::hex << chunk.size();
  chunk = size.str() + "\r\n" + chunk + "\r\n";
  if (!connection.write(status_and_headers(reply) + "transfer-encoding: chunked\r\n\r\n")) return;
  while (connection.write(chunk)) {
  }
}

// Sends all of `bytes` on a plain socket.
bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A CONNECT's tunnel: the client's bytes go to 127.0.0.1:`port` and its
// replies back, until either side ends. `early` holds what the client sent
// after its CONNECT before it was answered.
void pass_through(int client, std::string early, std::uint16_t port) {
  // The caller keeps ownership of `client`; only `upstream` is closed here. If the port refuses,
  // the client has already been told 200 and just sees its connection end.
  const int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (upstream < 0 || connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      !send_all(upstream, early)) {
    if (upstream >= 0) close(upstream);
    return;
  }
  pollfd ends[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
  char chunk[16384];
  for (bool open = true; open && poll(ends, 2, -1) > 0;) {
    for (int i = 0; i < 2 && open; ++i) {
      // Any event counts, not only POLLIN: after a hang-up or an error recv comes to return 0 or
      // less, which ends the tunnel. The destructor relies on this when it shuts the client's
      // socket.
      if (ends[i].revents == 0) continue;
      const long n = ::recv(ends[i].fd, chunk, sizeof chunk, 0);
      open = n > 0 && send_all(ends[1 - i].fd, std::string_view(chunk, static_cast<std::size_t>(n)));
    }
  }
  close(upstream);
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const { return find_header(headers, name); }

// held_ only grows, so this gives the first target ever held, even if it has since been released
// or others came after.
std::string ReplyHold::wait_for_request() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !held_.empty(); });
  return held_.front();
}

void ReplyHold::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

// One condition variable serves both directions: this wakes the test in wait_for_request, then
// waits on the same one for release. Hence notify_all in both places, as notify_one could wake the
// wrong waiter.
void ReplyHold::hold(const std::string& target) {
  std::unique_lock lock(mutex_);
  held_.push_back(target);
  changed_.notify_all();
  changed_.wait(lock, [&] { return released_; });
}

ScriptedReply json_reply(std::uint16_t status, std::string body, HeaderList headers) {
  headers.emplace_back("content-type", "application/json");
  return ScriptedReply{status, std::move(headers), std::move(body), ScriptedReply::Fault::None};
}

ScriptedReply dropped_connection() {
  ScriptedReply reply;
  reply.fault = ScriptedReply::Fault::CloseBeforeReply;
  return reply;
}

// What the threads share. It lives behind a pointer, so its address stays put for the lambdas that
// capture it, and it must outlive those threads: the destructor joins them before it goes.
struct TestServer::State {
  struct Script {
    std::vector<ScriptedReply> replies;
    std::size_t next = 0;
  };

  SSL_CTX* ctx = nullptr;  // null for plain HTTP
  std::optional<std::uint16_t> tunnel_to;
  std::chrono::milliseconds first_read_pause{0};
  int listen_fd = -1;
  std::uint16_t port = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptor;

  mutable std::mutex mutex;  // guards everything below
  std::map<std::string, Script> scripts;
  std::vector<std::pair<std::string, Responder>> responders;  // "METHOD prefix"
  std::vector<RecordedRequest> requests;
  // Finished threads stay here until the destructor joins them, so the size is the number of
  // connections accepted since the start.
  std::vector<std::thread> connections;
  std::vector<int> open_fds;
  // Let go as the server stops, so that no connection waits on one.
  std::vector<std::shared_ptr<ReplyHold>> holds;
  int failed_handshakes = 0;
  std::condition_variable accepted;  // signalled as `connections` grows

  // Recording and choosing happen under one lock, so with concurrent connections a script's
  // replies are given out in the order of the records. An exact script wins over a prefix, and
  // among matching prefixes the one registered first.
  ScriptedReply next_reply(const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    requests.push_back(request);
    const std::string key = request.method + " " + request.target;
    const auto it = scripts.find(key);
    if (it == scripts.end()) {
      for (const auto& [prefix, respond] : responders) {
        // The mutex is held during this call, so a responder must not call the server's methods
        // that lock it, such as on() or requests(): it would wait for itself.
        if (key.starts_with(prefix)) return respond(request);
      }
      ScriptedReply unscripted;
      unscripted.status = 404;
      unscripted.headers = {{"content-type", "text/plain"}};
      unscripted.body = "test server: no reply scripted for " + request.method + " " + request.target;
      return unscripted;
    }
    Script& script = it->second;
    // Stays on the last reply once the script runs out: with two replies, the calls get index 0,
    // 1, 1 and so on. The subtraction needs a non-empty list, which on() ensures.
    const std::size_t index = std::min(script.next, script.replies.size() - 1);
    ++script.next;
    return script.replies[index];
  }

  void load_tls(Options& options) {
    if (options.certificate.cert.empty()) options.certificate = test_pki().server;
    ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr || SSL_CTX_use_certificate_chain_file(ctx, options.certificate.cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, options.certificate.key.c_str(), SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("test server: cannot load " + options.certificate.cert.string());
    }
    if (options.client_ca) {
      if (SSL_CTX_load_verify_locations(ctx, options.client_ca->c_str(), nullptr) != 1) {
        throw std::runtime_error("test server: cannot load " + options.client_ca->string());
      }
      // In the optional case a certificate that the client does present is still checked against
      // the CA; only its absence is let through.
      SSL_CTX_set_verify(
          ctx, options.client_cert_optional ? SSL_VERIFY_PEER : SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
          nullptr);
    }
  }

  void serve(int fd) {
    if (ctx == nullptr) {
      std::this_thread::sleep_for(first_read_pause);
      serve_requests(Connection(fd), "");
    } else {
      serve_tls(fd);
    }
    // The descriptor leaves open_fds and is closed under one lock. Otherwise the system could
    // reuse its number for another socket, and the destructor would shut that one down.
    std::lock_guard lock(mutex);
    std::erase(open_fds, fd);
    close(fd);
  }

  void serve_tls(int fd) {
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) <= 0) {
      std::lock_guard lock(mutex);
      ++failed_handshakes;
    } else {
      std::string subject;
      if (X509* peer = SSL_get1_peer_certificate(ssl)) {
        char name[256];
        X509_NAME_oneline(X509_get_subject_name(peer), name, sizeof name);
        subject = name;
        X509_free(peer);
      }
      std::this_thread::sleep_for(first_read_pause);
      serve_requests(Connection(ssl), subject);
    }
    ERR_clear_error();
    SSL_free(ssl);
  }

  void serve_requests(Connection connection, const std::string& subject) {
    for (;;) {
      std::string head;
      RecordedRequest request;
      request.client_subject = subject;
      if (!connection.read_head(head) || !parse_head(head, request) || !read_body(connection, request)) return;
      request.head_size = head.size();
      if (tunnel_to && request.method == "CONNECT") {
        serve_connect(connection, request);
        return;
      }
      const ScriptedReply reply = next_reply(request);
      if (reply.hold) {
        {
          // The destructor sets stopping before it takes this mutex. So either it finds this hold
          // in the list, or the check here sees the flag; without both, its join could wait
          // forever for this thread.
          std::lock_guard lock(mutex);
          holds.push_back(reply.hold);
          if (stopping) reply.hold->release();
        }
        reply.hold->hold(request.target);
      }
      switch (reply.fault) {
        case ScriptedReply::Fault::CloseBeforeReply:
          return;
        case ScriptedReply::Fault::CloseInBody:
          // For a body of 20 bytes the head announces 120, so the client is still waiting for 100
          // when the connection closes.
          connection.write(reply_head(reply, reply.body.size() + 100) + reply.body);
          return;
        case ScriptedReply::Fault::EndlessBody:
          write_endless(connection, reply);
          return;
        case ScriptedReply::Fault::None:
          break;
      }
      const bool written = reply.chunked ? write_chunked(connection, reply)
                                         : connection.write(reply_head(reply, reply.body.size()) + reply.body);
      if (!written) return;
      if (lower(request.header("connection").value_or("")) == "close") return;
    }
  }

  // A CONNECT to the proxy: its script's reply, or the tunnel.
  void serve_connect(Connection& connection, const RecordedRequest& request) {
    // Looks for a script first, because next_reply would not open a tunnel but answer with a 404
    // or a prefix's reply. The lock ends before next_reply, which takes the same non-recursive
    // mutex. The request is recorded once either way: by next_reply, or by the push below.
    bool scripted = false;
    ScriptedReply reply;
    {
      std::lock_guard lock(mutex);
      scripted = scripts.contains(request.method + " " + request.target);
    }
    if (scripted) {
      reply = next_reply(request);
      connection.write(reply_head(reply, reply.body.size()) + reply.body);
      return;
    }
    {
      std::lock_guard lock(mutex);
      requests.push_back(request);
    }
    if (!connection.write("HTTP/1.1 200 Connection established\r\n\r\n")) return;
    pass_through(connection.fd(), connection.take_buffered(), *tunnel_to);
  }

  void accept_loop() {
    for (;;) {
      const int fd = accept(listen_fd, nullptr, nullptr);
      if (stopping) {
        if (fd >= 0) close(fd);
        return;
      }
      if (fd < 0) continue;
      // A reply written right after the session tickets would otherwise wait
      // for the client's delayed acknowledgement, some 40 ms per connection.
      const int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex);
      open_fds.push_back(fd);
      connections.emplace_back([this, fd] { serve(fd); });
      accepted.notify_all();
    }
  }
};

TestServer::TestServer() : TestServer(Options{}) {}

TestServer::TestServer(Options options) : state_(std::make_unique<State>()) {
  // A client that hangs up mid-write must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  State& s = *state_;
  s.tunnel_to = options.tunnel_to;
  if (!options.plain_http && !options.tunnel_to) s.load_tls(options);
  s.listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (options.distant_peer) {
    // Ethernet's segment size, a small window and a late first read: the
    // client's socket sizes its buffer for a peer across a network and
    // finds it full.
    const int segment = 1448;
    const int window = 4096;
    // Set on the listening socket before listen(), as accepted sockets inherit both, and the
    // segment size and first window are announced in the TCP handshake.
    setsockopt(s.listen_fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    setsockopt(s.listen_fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    s.first_read_pause = std::chrono::milliseconds(300);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (s.listen_fd < 0 || bind(s.listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(s.listen_fd, 64) != 0 || getsockname(s.listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  s.port = ntohs(address.sin_port);
  // Started last, so that the port and the options are set before a thread reads them and a throw
  // above leaves no thread running. Clients can connect once the constructor returns, as listen()
  // already queues them.
  s.acceptor = std::thread([&s] { s.accept_loop(); });
}

// The order matters. The flag goes up before the listening socket is shut, so that accept_loop
// wakes, sees it and leaves; once it is joined, no connection can be added. Then the open sockets
// are shut and the holds released, which frees threads blocked in a read, a write or a hold.
TestServer::~TestServer() {
  State& s = *state_;
  s.stopping = true;
  shutdown(s.listen_fd, SHUT_RDWR);
  s.acceptor.join();
  close(s.listen_fd);
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(s.mutex);
    for (int fd : s.open_fds) shutdown(fd, SHUT_RDWR);
    for (const auto& hold : s.holds) hold->release();
    // Moved out so that the joins run without the mutex: each thread needs it at the end of serve
    // to finish.
    connections.swap(s.connections);
  }
  for (auto& t : connections) t.join();
  if (s.ctx != nullptr) SSL_CTX_free(s.ctx);
}

std::string TestServer::url() const {
  return (state_->ctx != nullptr ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(state_->port);
}
std::uint16_t TestServer::port() const { return state_->port; }

TestServer& TestServer::on(const std::string& method, const std::string& target, ScriptedReply reply) {
  return on(method, target, std::vector<ScriptedReply>{std::move(reply)});
}

TestServer& TestServer::on(const std::string& method, const std::string& target, std::vector<ScriptedReply> replies) {
  if (replies.empty()) throw std::invalid_argument("test server: a script needs a reply");
  std::lock_guard lock(state_->mutex);
  state_->scripts[method + " " + target] = State::Script{std::move(replies), 0};
  return *this;
}

// Adds to the list and replaces nothing, so an earlier matching prefix keeps winning. The match is
// plain text: "/api/v1/host" also covers "/api/v1/hosts".
TestServer& TestServer::on_prefix(const std::string& method, const std::string& prefix, Responder reply) {
  std::lock_guard lock(state_->mutex);
  state_->responders.emplace_back(method + " " + prefix, std::move(reply));
  return *this;
}

std::vector<RecordedRequest> TestServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

// Can lag behind connections(): a connection counts there once accepted, here only when its
// handshake has failed.
int TestServer::failed_handshakes() const {
  std::lock_guard lock(state_->mutex);
  return state_->failed_handshakes;
}

int TestServer::connections() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->connections.size());
}

int TestServer::wait_for_connections(int count) const {
  std::unique_lock lock(state_->mutex);
  const auto accepted_now = [&] { return static_cast<int>(state_->connections.size()); };
  state_->accepted.wait(lock, [&] { return accepted_now() >= count; });
  return accepted_now();
}

}  // namespace wick
