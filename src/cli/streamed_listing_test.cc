// A listing printed as a table or as the JSON of its items is printed from
// its items as they are read, whether it comes in pages or in one reply:
// what the command holds is the text it prints (and the one reply or page
// being read), never the items as JSON values. The rows are the
// conversations of every command whose last request reads a listing
// (cli/testing/command_conversations.h), so that a listing added later is
// held to the rule without anyone naming it here.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "api/api_client.h"
#include "api/http_transport.h"
#include "cli/registry.h"
#include "cli/testing/command_conversations.h"
#include "cli/testing/in_process_command.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/testing/peak_memory.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// The commands whose last request reads a listing that is one part of a
// document they print whole, each with why.
struct PrintedWhole {
  std::string_view path;
  std::string_view why;
};
constexpr PrintedWhole kPrintedWhole[] = {
    {"host show",
     "the spec files that match the host are a table under the host's detail block, and in JSON mode a member of "
     "one value with the host"},
    {"changeset show",
     "the reviews are a table under the change set's detail block, and in JSON mode a member of one value with the "
     "change set"},
};

bool printed_whole(const std::string& path) {
  return std::ranges::find(kPrintedWhole, path, &PrintedWhole::path) != std::end(kPrintedWhole);
}

// The query pair that asks a collection for its pages.
const std::string kPageQuery = "limit=" + std::to_string(ApiClient::kListPageLimit);

bool asks_for_pages(const std::string& target) {
  const std::size_t query = target.find('?');
  if (query == std::string::npos) return false;
  std::istringstream pairs(target.substr(query + 1));
  std::string pair;
  while (std::getline(pairs, pair, '&')) {
    if (pair == kPageQuery) return true;
  }
  return false;
}

// A conversation of a read whose last request, a GET, is answered with an
// object of items: a listing, read in pages or in one reply. The other
// reads of a listing look something up in it and go on with another
// request.
struct Listing {
  const CommandConversation* conversation;
  std::string path;
  bool paged = false;
  // The replies to the requests the command sends before the listing's.
  std::vector<ScriptedReply> before;
  // The listing's items, each as JSON text.
  std::vector<std::string> items;
  // The members of the listing's reply but its items.
  Json rest;
};

std::vector<Listing> listings() {
  std::map<std::string, CommandEffect> effects;
  for (const CommandEntry& e : collect_command_entries()) effects.emplace(e.name, e.effect);
  std::vector<Listing> found;
  for (const CommandConversation& c : command_conversations()) {
    const std::string path = command_path_of(c.args);
    const auto effect = effects.find(path);
    if (c.status != 0 || c.exchanges.empty() || effect == effects.end() ||
        effect->second != CommandEffect::RemoteRead) {
      continue;
    }
    const Exchange& last = c.exchanges.back();
    if (last.method != "GET" || last.reply.status / 100 != 2) continue;
    Json reply = Json::parse(last.reply.body, nullptr, false);
    // The conversations fill every member a command shows: a listing's
    // reply has items.
    if (!reply.is_object() || member_or_null(reply, "items").empty()) continue;
    Listing listing{
        .conversation = &c, .path = path, .paged = asks_for_pages(last.target), .before = replies_of(c), .rest = reply};
    listing.before.pop_back();
    for (const Json& item : reply["items"]) listing.items.push_back(to_json_compact(item));
    listing.rest.erase("items");
    found.push_back(std::move(listing));
  }
  return found;
}

// Answers the requests before the listing with their replies, then the
// listing's pages in turn: on page k the next `per_page[k]` items of the
// listing's, taken round and round, and a cursor to the next page; the last
// page carries the reply's other members instead. Each page is made when it
// is asked for, so that only the command holds what it keeps of them.
class ListingPages final : public HttpTransport {
 public:
  ListingPages(const Listing& listing, std::vector<std::size_t> per_page)
      : listing_(listing), per_page_(std::move(per_page)) {}

  std::optional<std::string> transport_base_url() const override { return "https://pages.example"; }

  Result<ApiResponse> send(ApiRequest request) const override {
    const std::size_t n = requests_++;
    if (n < listing_.before.size()) {
      const ScriptedReply& reply = listing_.before[n];
      return ApiResponse{reply.status, reply.headers, reply.body};
    }
    const std::size_t page = n - listing_.before.size();
    if (page >= per_page_.size()) return Error("no page " + std::to_string(page) + " for " + request.path);
    const bool last = page + 1 == per_page_.size();
    std::string body = "{";
    if (last) {
      for (auto it = listing_.rest.begin(); it != listing_.rest.end(); ++it) {
        body += to_json_compact(Json(it.key())) + ":" + to_json_compact(it.value()) + ",";
      }
    }
    body += "\"items\":[";
    for (std::size_t i = 0; i < per_page_[page]; ++i) {
      if (i > 0) body += ',';
      body += listing_.items[next_item_++ % listing_.items.size()];
    }
    body += "]";
    if (!last) body += ",\"next_cursor\":\"p" + std::to_string(page + 1) + "\"";
    body += "}";
    ++pages_sent_;
    largest_page_ = std::max(largest_page_, body.size());
    return ApiResponse{200, {}, std::move(body)};
  }

  std::size_t pages_sent() const { return pages_sent_; }
  std::size_t largest_page() const { return largest_page_; }

 private:
  const Listing& listing_;
  std::vector<std::size_t> per_page_;
  mutable std::size_t requests_ = 0;
  mutable std::size_t next_item_ = 0;
  mutable std::size_t pages_sent_ = 0;
  mutable std::size_t largest_page_ = 0;
};

std::vector<std::string> in_mode(const std::vector<std::string>& args, bool json) {
  std::vector<std::string> line;
  if (json) line = {"-o", "json"};
  line.insert(line.end(), args.begin(), args.end());
  return line;
}

// `value` with every text in it, at any depth, written twice: an item whose
// cells are wider than the original's.
Json widened(Json value) {
  if (value.is_string()) return value.get<std::string>() + value.get<std::string>();
  if (value.is_structured()) {
    for (Json& member : value) member = widened(std::move(member));
  }
  return value;
}

struct PrintedListing {
  InProcessRun run;
  std::string out;
  std::size_t pages_sent = 0;
};

PrintedListing print_pages(const Listing& listing, const std::vector<std::string>& args,
                           std::vector<std::size_t> per_page) {
  auto pages = std::make_shared<ListingPages>(listing, std::move(per_page));
  MemoryWriter out;
  PrintedListing printed{run_conversation(*listing.conversation, args, pages, out), out.text(), 0};
  printed.pages_sent = pages->pages_sent();
  return printed;
}

// However the items are spread over the pages, a paged listing prints what
// one page of them all prints: the table's columns are as wide as the
// widest cell of any page, and every page's items are there, in order,
// filtered alike.
TEST(StreamedListing, EveryPagedListingPrintsItsPagesAsOnePage) {
  std::vector<Listing> paged = listings();
  std::erase_if(paged, [](const Listing& listing) { return !listing.paged; });
  ASSERT_FALSE(paged.empty()) << "no conversation reads the pages of a listing";
  for (Listing& listing : paged) {
    const CommandConversation& c = *listing.conversation;
    // Items of three widths: an empty one, the conversation's, and its
    // items with every text twice as long, the widest last.
    std::vector<std::string> items = {"{}"};
    for (const std::string& item : listing.items) items.push_back(item);
    for (const std::string& item : listing.items) items.push_back(to_json_compact(widened(Json::parse(item))));
    listing.items = items;
    for (bool json : {false, true}) {
      SCOPED_TRACE(c.name + (json ? " (json)" : ""));
      const std::vector<std::string> args = in_mode(c.args, json);
      const PrintedListing one = print_pages(listing, args, {items.size()});
      ASSERT_EQ(one.run.status, 0) << one.run.err;
      EXPECT_EQ(one.pages_sent, 1u);
      const PrintedListing several = print_pages(listing, args, {1, 0, items.size() - 1});
      ASSERT_EQ(several.run.status, 0) << several.run.err;
      EXPECT_EQ(several.pages_sent, 3u);
      EXPECT_EQ(several.out, one.out);
      EXPECT_EQ(several.run.err, one.run.err);
    }
  }
}

// A long listing holds at its peak about what it prints, in both modes:
// the table's cells or the JSON text as they are read, and the page or the
// one reply being read. Gathered as JSON values first, 20,000 small items
// take 5 to 100 times what they print. The output is counted, not kept.
TEST(StreamedListing, EveryListingHoldsWhatItPrintsNotItsItems) {
  if (!freed_memory_is_reused()) GTEST_SKIP() << "freed memory is held back from reuse in this build";
  constexpr std::size_t kItems = 20000;
  const std::size_t per_page = ApiClient::kListPageLimit;
  std::map<std::string_view, bool> listed;
  for (const Listing& listing : listings()) {
    for (const PrintedWhole& whole : kPrintedWhole) listed[whole.path] |= listing.path == whole.path;
    if (printed_whole(listing.path)) continue;
    const std::vector<std::size_t> pages =
        listing.paged ? std::vector<std::size_t>(kItems / per_page, per_page) : std::vector<std::size_t>{kItems};
    for (bool json : {false, true}) {
      const std::string what = listing.conversation->name + (json ? " (json)" : "");
      const std::vector<std::string> args = in_mode(listing.conversation->args, json);
      // Once unmeasured, which also builds what every run shares (the
      // command-line grammar).
      ASSERT_EQ(print_pages(listing, args, {1}).run.status, 0) << what;
      const PeakRun peak = run_measuring_peak([&] {
        auto sent = std::make_shared<ListingPages>(listing, pages);
        CountingWriter out;
        const InProcessRun run = run_conversation(*listing.conversation, args, sent, out);
        return std::to_string(run.status) + " " + std::to_string(sent->pages_sent()) + " " +
               std::to_string(sent->largest_page()) + " " + std::to_string(out.bytes()) + " " + run.err;
      });
      std::istringstream result(peak.result);
      int status = -1;
      std::size_t pages_sent = 0;
      std::size_t largest_page = 0;
      std::size_t printed = 0;
      result >> status >> pages_sent >> largest_page >> printed;
      ASSERT_EQ(status, 0) << what << ": " << peak.result;
      ASSERT_EQ(pages_sent, pages.size()) << what;
      // The text printed with a quarter more for the room its blocks leave
      // unused, the page read, its copy where a reader starts over, and 6
      // MiB for the reader's and the allocator's own.
      const std::size_t bound = printed + printed / 4 + 2 * largest_page + (std::size_t{6} << 20);
      EXPECT_LT(peak.growth_bytes, bound)
          << what << ": " << peak.growth_bytes / 1024 << " KiB at the peak for " << printed / 1024
          << " KiB printed from pages of up to " << largest_page / 1024 << " KiB";
    }
  }
  for (const auto& [path, found] : listed) {
    EXPECT_TRUE(found) << path << " reads no listing last: take it off kPrintedWhole";
  }
}

}  // namespace
}  // namespace wick
