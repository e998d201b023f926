// A command context over memory streams whose client is a FakeTransport,
// polling without pause: for the in-process tests of commands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/testing/fake_transport.h"
#include "commands/testing/test_context.h"

namespace wick {

struct FakeServerContext : TestContext {
  FakeServerContext();

  // "METHOD path" of every request sent so far, in order.
  std::vector<std::string> requests() const;

  std::shared_ptr<FakeTransport> fake = std::make_shared<FakeTransport>();
};

}  // namespace wick
