#include "api/testing/fake_transport.h"

namespace wick {

FakeTransport& FakeTransport::reply(std::uint16_t status, std::string body, HeaderList headers) {
  std::lock_guard lock(mutex_);
  outcomes_.emplace_back(ApiResponse{status, std::move(headers), std::move(body)});
  return *this;
}

FakeTransport& FakeTransport::fail(std::string message) {
  std::lock_guard lock(mutex_);
  outcomes_.emplace_back(std::move(message));
  return *this;
}

Result<ApiResponse> FakeTransport::send(ApiRequest request) const {
  std::lock_guard lock(mutex_);
  sent_.push_back(request);
  if (outcomes_.empty()) {
    return ApiResponse{404, {}, "fake transport: nothing scripted for " +
                                    std::string(method_text(request.method)) + " " + request.path};
  }
  auto outcome = std::move(outcomes_.front());
  outcomes_.pop_front();
  if (auto* message = std::get_if<std::string>(&outcome)) return Error(*message);
  return std::get<ApiResponse>(std::move(outcome));
}

std::vector<ApiRequest> FakeTransport::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

}  // namespace wick
