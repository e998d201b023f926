/*
 * Drives fetch_wasm_module and agent_versions against a fake server, with a temporary directory as
 * the cache. The download tests queue replies or failures, seed the cache where needed, fetch, and
 * then check the bytes, the requests sent or the files left behind. Their fixed version contains a
 * slash, which shows up encoded in the request path and as an underscore in the digest file's
 * name. The version tests check the summary request and how its groups are ranked.
 */
#include "commands/telegraf_parse/shared/module_download.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "api/api_error.h"
#include "api/http_message.h"
#include "commands/testing/fake_server_context.h"
#include "core/testing/temp_dir.h"
#include "plugin/module_id.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// The length is spelled out because the text starts with a NUL byte, where a plain C string would
// end: 1 + 16 = 17 bytes.
const std::string kModule("\0asm-module-bytes", 17);
const char* kPath = "/api/v1/catalog/telegraf/1.30%2Frc1/wasm/parsers";

struct Download : FakeServerContext {
  TempDir dir;
  Download() { ctx.cache_dir = dir.path(); }
  fs::path wasm() const { return dir.path() / "wasm"; }
  fs::path digest_file() const { return wasm() / "telegraf-1.30_rc1-parsers.sha256"; }
  Result<std::string> fetch() { return fetch_wasm_module(ctx, "telegraf", "1.30/rc1", "parsers"); }
  // Reads the header of the i-th request sent. "(none)" cannot be mistaken for a tag, since the
  // tags sent are in quotes.
  std::string if_none_match(std::size_t i) const {
    const std::vector<ApiRequest> sent = fake->sent();
    for (const auto& [name, value] : sent.at(i).headers) {
      if (name == "if-none-match") return value;
    }
    return "(none)";
  }
  // Writes the entry straight to disk, without a fetch. The blanks before the digest check that
  // reading trims them.
  void seed_cache(const std::string& bytes) {
    fs::create_directories(wasm());
    write_test_file(wasm() / (testing::module_digest(bytes) + ".wasm"), bytes);
    write_test_file(digest_file(), "  " + testing::module_digest(bytes) + "\n");
  }
};

TEST(FetchWasmModule, FirstFetchStoresModuleThenDigest) {
  Download d;
  d.fake->reply(200, kModule);
  auto bytes = d.fetch();
  ASSERT_TRUE(bytes) << bytes.error().to_string();
  EXPECT_EQ(*bytes, kModule);
  EXPECT_EQ(d.requests(), std::vector<std::string>{std::string("GET ") + kPath});
  EXPECT_EQ(d.if_none_match(0), "(none)");
  EXPECT_EQ(read_test_file(d.digest_file()), testing::module_digest(kModule) + "\n");
  EXPECT_EQ(read_test_file(d.wasm() / (testing::module_digest(kModule) + ".wasm")), kModule);
  EXPECT_TRUE(fs::is_directory(d.wasm()));
}

// A directory where the module or its digest file belongs makes no run
// fail, online or later: the module is downloaded and stored in its place.
TEST(FetchWasmModule, DirectoriesInTheCacheAreReplaced) {
  for (const bool digest : {false, true}) {
    Download d;
    // false puts the directory at the module's path, true at the digest file's. The "sub" inside
    // makes it non-empty, which a plain remove would refuse to delete.
    const fs::path in_the_way = digest ? d.digest_file() : d.wasm() / (testing::module_digest(kModule) + ".wasm");
    fs::create_directories(in_the_way / "sub");
    d.fake->reply(200, kModule);
    auto bytes = d.fetch();
    ASSERT_TRUE(bytes) << digest << ": " << bytes.error().to_string();
    EXPECT_EQ(*bytes, kModule);
    EXPECT_EQ(read_test_file(d.digest_file()), testing::module_digest(kModule) + "\n");
    EXPECT_EQ(read_test_file(d.wasm() / (testing::module_digest(kModule) + ".wasm")), kModule);
    // A 304 can be answered only from disk, so this shows that the first fetch left a usable
    // entry.
    d.fake->reply(304);
    auto again = d.fetch();
    ASSERT_TRUE(again) << digest;
    EXPECT_EQ(*again, kModule);
  }
}

TEST(FetchWasmModule, NotModifiedUsesTheIntactCache) {
  Download d;
  d.seed_cache(kModule);
  d.fake->reply(304);
  auto bytes = d.fetch();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, kModule);
  EXPECT_EQ(d.if_none_match(0), "\"" + testing::module_digest(kModule) + "\"");
  EXPECT_EQ(d.fake->sent().size(), 1u);
}

TEST(FetchWasmModule, NotModifiedWithATamperedCacheDownloadsAgain) {
  Download d;
  d.seed_cache(kModule);
  // The digest file still names this module, so the first request carries the condition; only
  // hashing the bytes reveals the change.
  write_test_file(d.wasm() / (testing::module_digest(kModule) + ".wasm"), "tampered");
  d.fake->reply(304).reply(200, kModule);
  auto bytes = d.fetch();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, kModule);
  ASSERT_EQ(d.fake->sent().size(), 2u);
  // The second request must go without the condition, or the server could answer 304 again.
  EXPECT_EQ(d.if_none_match(1), "(none)");
  EXPECT_EQ(read_test_file(d.wasm() / (testing::module_digest(kModule) + ".wasm")), kModule);
  // Modules are downloads, bounded as such rather than as JSON replies.
  for (const ApiRequest& sent : d.fake->sent()) EXPECT_EQ(sent.reply_limit, kDownloadReplyLimit);
}

TEST(FetchWasmModule, NotModifiedWithoutACacheEntryDownloadsAgain) {
  Download d;
  // Nothing is cached, so the 304 cannot be served from disk; the module is requested again
  // instead of failing.
  d.fake->reply(304).reply(200, kModule);
  EXPECT_TRUE(d.fetch());
  EXPECT_EQ(d.fake->sent().size(), 2u);
}

TEST(FetchWasmModule, OfflineWithAnIntactCacheGoesOnAfterOneLine) {
  Download d;
  d.seed_cache(kModule);
  // Three failures are queued because the send may be retried before the fetch falls back to the
  // cache.
  d.fake->fail("connection refused").fail("connection refused").fail("connection refused");
  auto bytes = d.fetch();
  ASSERT_TRUE(bytes) << bytes.error().to_string();
  EXPECT_EQ(*bytes, kModule);
  EXPECT_TRUE(d.err.text().ends_with("); using the cached module\n")) << d.err.text();
  EXPECT_TRUE(d.err.text().starts_with("offline (")) << d.err.text();
}

TEST(FetchWasmModule, OfflineWithATamperedCacheRunsNothing) {
  Download d;
  d.seed_cache(kModule);
  const fs::path module = d.wasm() / (testing::module_digest(kModule) + ".wasm");
  write_test_file(module, "tampered");
  d.fake->fail("down").fail("down").fail("down");
  auto bytes = d.fetch();
  ASSERT_FALSE(bytes);
  EXPECT_TRUE(bytes.error().to_string().ends_with("); the cached module does not match its digest"))
      << bytes.error().to_string();
  // The module that failed its check is removed, so a later run cannot pick it up, and no note
  // about using the cache is printed.
  EXPECT_FALSE(fs::exists(module));
  EXPECT_EQ(d.err.text(), "");
}

TEST(FetchWasmModule, ADigestFileNeverNamesAPathOutsideTheCache) {
  Download d;
  fs::create_directories(d.wasm());
  // A module lies one level above the wasm directory, just where "../x" plus ".wasm" would lead.
  // The text is no SHA-256 digest, so no entry is made: the request has no condition and the
  // failed send is final.
  write_test_file(d.dir.path() / "x.wasm", kModule);
  write_test_file(d.digest_file(), "../x\n");
  d.fake->fail("down").fail("down").fail("down");
  EXPECT_FALSE(d.fetch());
  EXPECT_EQ(d.if_none_match(0), "(none)");
}

TEST(FetchWasmModule, RefusedDownloadIsTheSecondRequestsError) {
  Download d;
  // Two replies are needed: the first gives only its status, the second becomes the ApiError
  // returned.
  d.fake->reply(404, R"({"title":"Not Found","detail":"no module"})")
      .reply(404, R"({"title":"Not Found","detail":"no module"})");
  auto bytes = d.fetch();
  ASSERT_FALSE(bytes);
  ASSERT_NE(bytes.error().cause<ApiError>(), nullptr);
  EXPECT_EQ(d.fake->sent().size(), 2u);

  // The first 404 decides even though the repeated request succeeds: the error is the bare status
  // and nothing is stored.
  Download flaky;
  flaky.fake->reply(404).reply(200, kModule);
  auto second = flaky.fetch();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().to_string(), "HTTP 404");
  EXPECT_FALSE(fs::exists(flaky.digest_file()));
}

TEST(AgentVersions, LargestCountThenGreaterBytes) {
  struct Case {
    const char* name;
    std::string summary;
    std::string outcome;
  };
  // On a tie 1.9.0 beats 1.10.0, because '9' is greater than '1' at the third character. The
  // string "9" and the fraction 1.5 both count as zero, so that case is a tie too and b wins.
  // Groups with an empty version or no key are skipped, which ends in the error rather than an
  // empty answer.
  const std::vector<Case> cases = {
      {"higher count wins", R"({"groups":[{"key":{"version":"1.9.0"},"count":3},{"key":{"version":"2.0"},"count":2}]})",
       "1.9.0"},
      {"tie: byte order, not version order",
       R"({"groups":[{"key":{"version":"1.10.0"},"count":2},{"key":{"version":"1.9.0"},"count":2}]})", "1.9.0"},
      {"tie: 1.30.1 over 1.29.0",
       R"({"groups":[{"key":{"version":"1.30.1"},"count":2},{"key":{"version":"1.29.0"},"count":2}]})", "1.30.1"},
      {"odd counts read as zero",
       R"({"groups":[{"key":{"version":"a"},"count":"9"},{"key":{"version":"b"},"count":1.5}]})", "b"},
      {"groups without versions", R"({"groups":[{"key":{"version":""},"count":1},{"count":5}]})",
       "no telegraf agents to take the version from; give --version"},
      {"no groups", R"({})", "no telegraf agents to take the version from; give --version"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    f.fake->reply(200, c.summary);
    auto version = agent_versions(f.ctx, "telegraf");
    EXPECT_EQ(f.requests(), std::vector<std::string>{"GET /api/v1/agents/summary?kind=telegraf&group_by=version"});
    EXPECT_EQ(version ? *version : version.error().to_string(), c.outcome) << c.name;
  }
}

}  // namespace
}  // namespace wick
