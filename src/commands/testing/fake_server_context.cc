/*
 * Hands the command context a fake transport, then turns the requests that transport recorded into
 * lines tests can compare.
 */
#include "commands/testing/fake_server_context.h"

namespace wick {

FakeServerContext::FakeServerContext() {
  ctx.client = fake;
  ctx.poll_interval = std::chrono::milliseconds(0);
}

std::vector<std::string> FakeServerContext::requests() const {
  std::vector<std::string> out;
  for (const ApiRequest& r : fake->sent()) out.push_back(std::string(method_text(r.method)) + " " + r.path);
  return out;
}

}  // namespace wick
