/*
 * Compares both texts with exact strings, feeding them JSON literals and a transport stub that
 * supplies a base URL. The inputs lean towards gaps: no number, no document, no server.
 */
#include "core/json.h"
#include "commands/change_set_text.h"

#include <gtest/gtest.h>


namespace wick {
namespace {

// A transport that only knows its server URL.
class ServerOnly final : public HttpTransport {
 public:
  explicit ServerOnly(std::optional<std::string> url) : url_(std::move(url)) {}
  std::optional<std::string> transport_base_url() const override { return url_; }
  // A link needs the base URL alone, so a request would get an error here.
  Result<ApiResponse> send(ApiRequest) const override { return Error("no requests here"); }

 private:
  std::optional<std::string> url_;
};

TEST(FormatChangeSetValidation, FindingsThenVerdict) {
  EXPECT_EQ(format_change_set_validation(Json::parse(R"({"number": 12})"), false),
            "CS-12: validation failed\n");
  // A null document still gets its verdict line, with "null" for the number.
  EXPECT_EQ(format_change_set_validation(Json(), true), "CS-null: validation passed\n");
  // The bare 5 is no diagnostic object and adds no line, while the entry before it does.
  EXPECT_EQ(format_change_set_validation(
                Json::parse(R"({"number": 3, "validation": {"diagnostics": [
                  {"level": "syntax", "severity": "error", "code": "toml.parse", "message": "bad",
                   "path": "a.b"}, 5]}})"),
                true),
            "error [syntax] a.b: bad (toml.parse)\nCS-3: validation passed\n");
}

TEST(ChangeSetLink, ServerWithoutTrailingSlashes) {
  EXPECT_EQ(change_set_link(ServerOnly("https://h.example//"), Json(12)),
            "https://h.example/change-sets/12");
  EXPECT_EQ(change_set_link(ServerOnly(std::nullopt), Json(12)), "/change-sets/12");
  EXPECT_EQ(change_set_link(ServerOnly("https://h.example"), Json()), "https://h.example/change-sets/null");
}

}  // namespace
}  // namespace wick
