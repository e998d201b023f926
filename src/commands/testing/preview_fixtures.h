// What the tests of the previews `validate`, `render`, `explain` and
// `impact` share: a working copy with an overlay, the exchanges around it,
// and a host with agents of two kinds.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "api/testing/scenario.h"

namespace wick {

inline constexpr const char* kHostTwoKinds =
    R"({"name":"web","agents":[{"id":"t1","kind":"telegraf"},{"id":"v1","kind":"vector"}]})";

// A working copy at r4: layers/a.toml changed, layers/b.toml deleted.
inline std::vector<ScenarioFile> preview_working_copy(const std::string& a = "y\n") {
  return {{".glimmerwick/base.json", "{\n  \"revision\": 4\n}\n"},
          {".glimmerwick/base/layers/a.toml", "x\n"},
          {".glimmerwick/base/layers/b.toml", "b\n"},
          {"layers/a.toml", a}};
}

inline constexpr const char* kOverlay =
    R"("base_revision":4,"changes":[{"content":"y\n","path":"layers/a.toml"},{"content":null,"path":"layers/b.toml"}])";

inline Exchange host_with_vector() {
  return {.target = "/api/v1/hosts/web",
          .reply = json_reply(200, R"({"name":"web","agents":[{"id":"v1","kind":"vector"}]})")};
}

inline Exchange preview_post(std::string target, std::string body, std::string reply) {
  return {.method = "POST", .target = std::move(target), .json_body = std::move(body), .reply = json_reply(200, reply)};
}

}  // namespace wick
