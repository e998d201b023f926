// The ids replies give for further requests, and the reading of a 2xx
// reply by its use, on any body: an id taken is a text that names one
// object as a path segment (never empty, "." or ".."), and exactly the
// values that are no id are refused, with a reason; a read succeeds only
// with the shape it reads; a confirmed write is never refused for its
// body's shape; an operation is followed only by an id taken.
#include "api/reply_id.h"

#include <string>

#include "api/http_message.h"
#include "api/path_segment.h"
#include "api/reply_use.h"
#include "core/json.h"
#include "fuzz_check.h"

namespace {

void check_id(const wick::Json& value) {
  const std::string* id = wick::id_text(value);
  const std::optional<std::string> missing = wick::missing_id(value);
  FUZZ_CHECK((id == nullptr) == missing.has_value());
  const auto reply = wick::reply_id(value, wick::HttpMethod::Get, "/x");
  FUZZ_CHECK(static_cast<bool>(reply) == (id != nullptr));
  if (id != nullptr) {
    FUZZ_CHECK(*reply == *id);
    const std::string segment = wick::encode_path_segment(*id);
    FUZZ_CHECK(!segment.empty() && segment != "." && segment != "..");
    FUZZ_CHECK(segment.find('/') == std::string::npos && segment.find('?') == std::string::npos);
  } else {
    FUZZ_CHECK(reply.error().to_string() == "the reply to GET /x has " + *missing);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(wick::fuzz::input_text(data, size));
  const wick::RepliedRequest request{wick::HttpMethod::Post, "/x"};
  wick::ApiResponse response;
  response.status = 200;
  response.body = body;

  const auto value = wick::ValueRead{}.read(response, request);
  if (const auto parsed = wick::parse_json(body)) {
    check_id(*parsed);
    FUZZ_CHECK(static_cast<bool>(value) && *value == *parsed);
  }
  const auto object = wick::ObjectRead{}.read(response, request);
  FUZZ_CHECK(static_cast<bool>(object) == (static_cast<bool>(value) && value->is_object()));

  const auto written = wick::ConfirmedWrite{}.read(response, request);
  FUZZ_CHECK(static_cast<bool>(written) == static_cast<bool>(value));
  if (written) FUZZ_CHECK(written->members().is_object() && written->body() == *value);

  const auto done = wick::OperationStart{}.read(response, request);
  FUZZ_CHECK(static_cast<bool>(done) == static_cast<bool>(value));
  if (done) FUZZ_CHECK(!done->is_started());

  response.status = 202;
  for (const bool follow : {true, false}) {
    const auto started = wick::OperationStart{.follow = follow}.read(response, request);
    const bool named = value && wick::id_text(*value) != nullptr && value->is_object();
    if (follow) {
      FUZZ_CHECK(static_cast<bool>(started) == named);
      if (started) FUZZ_CHECK(started->id() == *wick::id_text(*value));
    } else {
      FUZZ_CHECK(static_cast<bool>(started) == (!body.empty() && static_cast<bool>(value)));
      if (started) {
        const std::string* id = wick::id_text(*value);
        FUZZ_CHECK(started->id() == (id != nullptr ? *id : std::string()));
      }
    }
    if (!started) {
      const std::string text = started.error().to_string();
      if (value) FUZZ_CHECK(text.starts_with("the reply to POST /x "));
    }
  }
  return 0;
}
