// What a command uses a 2xx reply for, which decides how its body is read:
// the one place where the rules for reading replies live. ApiClient::call
// sends a request and hands its 2xx reply to the use named with it.
//
// - A read (ObjectRead, ListingRead, DocumentRead): the command shows the
//   reply or acts on it, so a body it cannot read fails, "the reply to
//   {METHOD} {target} is not a JSON object" (or "is not JSON", "has items
//   that are not a JSON array"), whatever the command prints it as.
// - A write the server confirms (ConfirmedWrite): the 2xx status says the
//   write was made, so no body fails it. The body is read as any reply is
//   (empty is null, a text that is not JSON is a JSON string of it), and
//   its members only through WriteReply, which gives none for a body that
//   is no object.
// - A long operation (OperationStart): a 202 that is followed must name
//   the operation, an object with an id (reply_id.h), and one that is not
//   must at least have a body to show, or it fails, "...: the operation it
//   started cannot be followed"; any other 2xx is a write made at once.
#pragma once

#include <string>
#include <string_view>

#include "api/http_message.h"
#include "core/error.h"
#include "core/json.h"

namespace wick {

// The request a reply answers, for what is said of it.
struct RepliedRequest {
  HttpMethod method;
  std::string target;
};

// A reply's body read as a JSON object, the reply to `method target`: the
// rule ObjectRead follows, for a reader that holds the body alone.
Result<Json> object_of_body(std::string_view body, HttpMethod method, std::string_view target);

// A reply read by its members: a JSON object.
struct ObjectRead {
  using Reply = Json;
  Result<Json> read(const ApiResponse& response, const RepliedRequest& request) const;
};

// A listing read in one reply: an object whose items can be read
// (check_listing_items in api/listing_page.h).
struct ListingRead {
  using Reply = Json;
  Result<Json> read(const ApiResponse& response, const RepliedRequest& request) const;
};

// A reply printed as the server sent it: one JSON value. An empty body is
// null for a request other than a GET, which always has something to show.
struct DocumentRead {
  using Reply = Json;
  Result<Json> read(const ApiResponse& response, const RepliedRequest& request) const;
};

// The reply to a write the server accepted. Its members are read through
// it alone, so that a body of another shape reads as having none instead
// of failing a write that was made.
class WriteReply {
 public:
  explicit WriteReply(Json body, bool from_text = false) : body_(std::move(body)), from_text_(from_text) {}

  // The body as read: null for none, a JSON string for a text that is not
  // JSON, otherwise the JSON value the server sent.
  const Json& body() const { return body_; }
  // The JSON value the server sent: null for no body and for a text that
  // is not JSON, for the commands that show only what the server sent as
  // JSON.
  const Json& sent_json() const;
  // The body when it is an object, otherwise an empty object.
  const Json& members() const;

 private:
  Json body_;
  bool from_text_ = false;
};

struct ConfirmedWrite {
  using Reply = WriteReply;
  Result<WriteReply> read(const ApiResponse& response, const RepliedRequest& request) const;
};

// The reply to a request that may start a long operation.
class OperationReply {
 public:
  // A 202: the operation and its id (empty when it is not followed and
  // names none).
  static OperationReply started(WriteReply operation, std::string id);
  // Any other 2xx: the write was made at once.
  static OperationReply done(WriteReply reply);

  bool is_started() const { return started_; }
  // The operation's id; empty unless it was started and names one.
  const std::string& id() const { return id_; }
  // The body as read (WriteReply::body).
  const Json& body() const { return reply_.body(); }
  const WriteReply& reply() const { return reply_; }

 private:
  OperationReply(WriteReply reply, std::string id, bool started)
      : reply_(std::move(reply)), id_(std::move(id)), started_(started) {}
  WriteReply reply_;
  std::string id_;
  bool started_ = false;
};

struct OperationStart {
  using Reply = OperationReply;
  // Whether the operation is followed to its end (no `--no-wait`).
  bool follow = true;
  Result<OperationReply> read(const ApiResponse& response, const RepliedRequest& request) const;
};

// The body of any reply as a JSON value: empty is null, a text that is not
// JSON a JSON string of it (invalid UTF-8 replaced), JSON nested past the
// reader's bound refused. What a write's reply, and a reply whose status
// alone matters, are read as.
struct ValueRead {
  using Reply = Json;
  Result<Json> read(const ApiResponse& response, const RepliedRequest& request) const;
};

}  // namespace wick
