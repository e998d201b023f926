// An enrollment reply as `agent enroll` reads it, for every kind: whatever
// the reply, a text accepted for the agent carries a token where `--reuse`
// reads it back, and that token is the one the agent gets (the value a
// service manager gives the variable, the token of every Authorization
// header Vector reads from its bootstrap as TOML), and Logstash's config
// URL is one its agent can fetch from; the probe `--reuse` sends with that
// token fits the request head the program sends. The input is a reply, or
// else the text of each member that holds a file.
#include "commands/agent/enroll/enrollment_reply.h"

#include <string>
#include <vector>

#include "api/request_head.h"
#include "commands/agent/enroll/config_url.h"
#include "commands/agent/enroll/reply_values.h"
#include "commands/agent/enroll/reuse_token.h"
#include "core/json.h"
#include "fuzz_check.h"
#include "vector_bootstrap_check.h"

namespace {

std::optional<std::string> enrollment_member_text(const wick::Json& reply, std::string_view member) {
  const wick::Json& value = wick::member_or_null(reply, member);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

constexpr std::string_view kAgentUrl = "https://127.0.0.1:8444";

void check_accepted_enrollment(wick::EnrollKind kind, const wick::Json& reply, const wick::EnrollmentTexts& texts) {
  using wick::EnrollKind;
  const std::string& written = texts.written;
  const std::optional<std::string> read_back = wick::reuse_token(kind, written);
  // What --reuse reads back, it can send.
  if (read_back) {
    FUZZ_CHECK(wick::request_head_size(wick::reuse_probe(kind, *read_back), kAgentUrl, std::nullopt) <=
               wick::kRequestHeadLimit);
  }
  if (kind != EnrollKind::Vector) {
    auto again = wick::check_reply_environment("env", written);
    FUZZ_CHECK(again.ok() && *again == written);
  }
  switch (kind) {
    case EnrollKind::Telegraf: {
      FUZZ_CHECK(read_back && !read_back->empty());
      FUZZ_CHECK(wick::env_text_value(written, "TELEGRAF_CONTROLLER_TOKEN") == read_back);
      if (!enrollment_member_text(reply, "env")) FUZZ_CHECK(enrollment_member_text(reply, "token") == read_back);
      break;
    }
    case EnrollKind::Logstash: {
      const std::optional<std::string> url = wick::env_text_value(written, "GLIMMERWICK_CONFIG_URL");
      FUZZ_CHECK(url.has_value() && wick::read_config_url(*url).ok());
      // A URL with a query or fragment after its token, written with a
      // note: --reuse reads no token from it.
      if (texts.note) {
        FUZZ_CHECK(!read_back && url->find_first_of("?#") != std::string::npos);
        break;
      }
      FUZZ_CHECK(read_back && !read_back->empty());
      const std::optional<std::string> token = wick::logstash_token_from_url(*url);
      FUZZ_CHECK(token && *token == *read_back);
      break;
    }
    case EnrollKind::Vector:
      FUZZ_CHECK(enrollment_member_text(reply, "bootstrap") == written);
      wick::fuzz::check_vector_bootstrap(written);
      break;
    case EnrollKind::GlimmerwickAgent:
      FUZZ_CHECK(wick::env_text_value(written, "GLIMMERWICK_AGENT_TOKEN") == enrollment_member_text(reply, "token"));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = wick::fuzz::input_text(data, size);
  std::vector<wick::Json> replies;
  if (auto parsed = wick::parse_json(text); parsed && parsed->is_object()) {
    replies.push_back(std::move(*parsed));
  } else {
    const std::string member(text);
    replies = {wick::Json{{"env", member}}, wick::Json{{"environment", member}, {"settings_block", ""}},
               wick::Json{{"bootstrap", member}}, wick::Json{{"token", member}, {"instance_id", member}}};
  }
  for (const wick::Json& reply : replies) {
    for (auto kind : {wick::EnrollKind::Telegraf, wick::EnrollKind::Vector, wick::EnrollKind::Logstash,
                      wick::EnrollKind::GlimmerwickAgent}) {
      for (const bool reuse : {false, true}) {
        auto texts = wick::read_enrollment_reply(kind, reply, std::string(kAgentUrl), reuse);
        if (!texts) continue;
        check_accepted_enrollment(kind, reply, *texts);
        // An enrollment with --reuse writes only what --reuse reads back.
        if (reuse) FUZZ_CHECK(!texts->note);
      }
    }
  }
  return 0;
}
