/*
 * Runs the two download functions against a scripted transport, which hands out its queued replies
 * in order and records what was sent. The tests check the result or the exact error text, and the
 * path and reply limit of the recorded requests.
 */
#include "commands/spec/shared/revision_download.h"

#include <optional>

#include <gtest/gtest.h>

#include "api/api_client.h"
#include "api/testing/fake_transport.h"
#include "core/json.h"
#include "workcopy/testing/archive_builder.h"

namespace wick {
namespace {

using testing::gzip;
using testing::TarBuilder;

TEST(RevisionDownloadTest, LatestRevision) {
  struct Case {
    std::string body;
    std::optional<std::int64_t> want;
  };
  // The number must be a JSON integer that fits in 64 signed bits: INT64_MAX passes and one more
  // does not. There is no range check beyond that, so -1 is returned as it is.
  const std::vector<Case> cases = {
      {R"({"revision": 12})", 12},
      {R"({"revision": -1})", -1},
      {R"({"revision": 9223372036854775807})", INT64_MAX},
      {R"({"revision": 9223372036854775808})", std::nullopt},
      {R"({"revision": 1.5})", std::nullopt},
      {R"({"revision": "3"})", std::nullopt},
      {R"({"revision": null})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    auto fake = std::make_shared<FakeTransport>();
    fake->reply(200, c.body);
    ApiClient client(fake, [](auto) {});
    auto got = latest_revision(client);
    ASSERT_EQ(fake->sent().at(0).path, "/api/v1/spec/revisions/latest");
    if (c.want) {
      ASSERT_TRUE(got.ok()) << c.body;
      EXPECT_EQ(*got, *c.want);
    } else {
      ASSERT_FALSE(got.ok()) << c.body;
      // The error quotes the reply in compact form, so `{"revision": "3"}` is expected back
      // without the space.
      EXPECT_EQ(got.error().to_string(), "no revision in " + Json::parse(c.body).dump()) << c.body;
    }
  }
}

TEST(RevisionDownloadTest, DownloadNamesTheArchiveOnDamage) {
  auto fake = std::make_shared<FakeTransport>();
  // The first download takes the valid archive, the second the garbage.
  fake->reply(200, gzip(TarBuilder().file("a.toml", "A").finish())).reply(200, "garbage");
  ApiClient client(fake, [](auto) {});
  auto good = download_revision_archive(client, 7);
  ASSERT_TRUE(good.ok()) << good.error().to_string();
  EXPECT_EQ(*good, (SpecTree{{"a.toml", "A"}}));
  EXPECT_EQ(fake->sent().at(0).path, "/api/v1/spec/revisions/7/archive");
  auto bad = download_revision_archive(client, 7);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().to_string(), "reading /api/v1/spec/revisions/7/archive: gzip: incorrect header check");
}

// The archive limit bounds the body while it arrives, not after it is
// buffered: the request carries it to the transport.
TEST(RevisionDownloadTest, DownloadBoundsTheBodyAsItArrives) {
  auto fake = std::make_shared<FakeTransport>();
  // One byte more than the limit of 4096 given below; the second reply serves the download with
  // default limits.
  fake->reply(200, std::string(4097, 'x')).reply(200, gzip(TarBuilder().file("a.toml", "A").finish()));
  ApiClient client(fake, [](auto) {});
  auto big = download_revision_archive(client, 7, ArchiveLimits{4096, 8192, 1024});
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().to_string(), "the reply body is larger than 4096 bytes");
  ASSERT_TRUE(download_revision_archive(client, 7).ok());
  ASSERT_EQ(fake->sent().size(), 2u);
  EXPECT_EQ(fake->sent()[0].reply_limit, 4096u);
  EXPECT_EQ(fake->sent()[1].reply_limit, ArchiveLimits{}.body);
}

}  // namespace
}  // namespace wick
