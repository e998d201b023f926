/*
 * Plays back a queue of replies and errors, one for each send, and keeps a copy of each request.
 * Queue and record share one mutex, taken by the scripting calls, by send and by the reading of
 * the record, so threads may send at once.
 */
#include "api/testing/fake_transport.h"

#include "api/reply_too_large.h"
#include "api/transport_failure.h"

namespace wick {

FakeTransport& FakeTransport::reply(std::uint16_t status, std::string body, HeaderList headers) {
  std::lock_guard lock(mutex_);
  outcomes_.emplace_back(ApiResponse{status, std::move(headers), std::move(body)});
  return *this;
}

// Takes no lock itself: the overload it calls does, and the mutex is not recursive.
FakeTransport& FakeTransport::fail(std::string message) { return fail(Error(TransportFailure(std::move(message)))); }

FakeTransport& FakeTransport::fail(Error error) {
  std::lock_guard lock(mutex_);
  outcomes_.emplace_back(std::move(error));
  return *this;
}

Result<ApiResponse> FakeTransport::send(ApiRequest request) const {
  std::lock_guard lock(mutex_);
  // Recorded before the outcome is chosen, so requests that fail or find nothing queued count too.
  sent_.push_back(request);
  if (outcomes_.empty()) {
    return ApiResponse{
        404,
        {},
        "fake transport: nothing scripted for " + std::string(method_text(request.method)) + " " + request.path};
  }
  auto outcome = std::move(outcomes_.front());
  outcomes_.pop_front();
  if (auto* error = std::get_if<Error>(&outcome)) return std::move(*error);
  // As the real transport, which refuses the body while it arrives.
  auto& response = std::get<ApiResponse>(outcome);
  // A body of exactly the limit passes. The outcome is already off the queue, so a refused reply
  // is used up.
  if (response.body.size() > request.reply_limit) return Error(ReplyTooLarge(request.reply_limit));
  return std::move(response);
}

std::vector<ApiRequest> FakeTransport::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

}  // namespace wick
