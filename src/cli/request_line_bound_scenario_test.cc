// A message that names a request shows a bounded part of its target, however
// long the target is and wherever its length came from: a server's page
// cursor or an argument of the command line that goes into a path. The rows
// are the conversations of every command that talks to a server
// (cli/testing/command_conversations.h, which a test holds to the
// registry): each listing among them gets long cursors, and each command
// whose argument goes into a path gets a long argument, so that a command
// added later is held to the bound without anyone naming it here.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "api/http_client.h"
#include "api/http_transport.h"
#include "api/testing/test_server.h"
#include "cli/testing/command_conversations.h"
#include "cli/testing/in_process_command.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/shown_text.h"
#include "core/text.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// The longest line a message naming a request may take: a bounded target,
// or two (a listing's path and a page cursor), with the words around them.
constexpr std::size_t kLongestLine = 1024;

// The query pair that asks a collection for its pages.
constexpr std::string_view kPageLimitPair = "limit=1000";

// What the server does with a long cursor, or with a request that carries
// a long argument.
enum class Hostility {
  // A cursor whose page request is too long a head to send.
  CursorPastTheHead,
  // A cursor that fits, given again on the page it names.
  CursorRepeated,
  // A cursor that fits, naming a page that is no JSON object.
  CursorToAnUnreadablePage,
  // An argument whose request is too long a head to send.
  ArgumentPastTheHead,
  // An argument that fits; the exchange fails before its reply.
  ArgumentFailingTheExchange,
  // An argument that fits; its reply is no JSON object.
  ArgumentToAnUnreadableReply,
};

// Answers a conversation's requests with its replies in order, but sends
// nothing whose head is past the limit (as the real transport refuses it),
// and plays the server `hostility` names.
class HostileServer final : public HttpTransport {
 public:
  HostileServer(std::vector<ScriptedReply> replies, Hostility hostility, std::string cursor, std::string marker)
      : replies_(replies.begin(), replies.end()),
        hostility_(hostility),
        cursor_(std::move(cursor)),
        marker_(std::move(marker)) {}

  std::optional<std::string> transport_base_url() const override { return "https://wick.example.com"; }

  Result<ApiResponse> send(ApiRequest request) const override {
    std::lock_guard lock(mutex_);
    const bool marked = request.path.find(marker_) != std::string::npos;
    carried_marker_ = carried_marker_ || marked;
    WICK_TRY(check_head(request));
    if (marked && hostility_ == Hostility::ArgumentFailingTheExchange) {
      return context_request_line(Error("connection reset by peer"), request.method, *transport_base_url(),
                                  path_as_shown(request));
    }
    if (marked && hostility_ == Hostility::ArgumentToAnUnreadableReply) return ApiResponse{200, {}, "\"busy\""};
    if (marked && hostility_ == Hostility::CursorToAnUnreadablePage) return ApiResponse{200, {}, "\"busy\""};
    if (marked && hostility_ == Hostility::CursorRepeated) return ApiResponse{200, {}, *first_page_};
    if (replies_.empty()) return ApiResponse{404, {}, "{}"};
    ScriptedReply reply = std::move(replies_.front());
    replies_.pop_front();
    ApiResponse response{reply.status, std::move(reply.headers), std::move(reply.body)};
    const bool gives_cursor = hostility_ == Hostility::CursorPastTheHead || hostility_ == Hostility::CursorRepeated ||
                              hostility_ == Hostility::CursorToAnUnreadablePage;
    if (gives_cursor && !first_page_ && request.path.find(kPageLimitPair) != std::string::npos) {
      Json page = Json::parse(response.body, nullptr, false);
      if (page.is_object()) {
        page["next_cursor"] = cursor_;
        response.body = to_json_compact(page);
        first_page_ = response.body;
      }
    }
    return response;
  }

  // Whether a request carried the long text, in its path or its cursor.
  bool carried_marker() const {
    std::lock_guard lock(mutex_);
    return carried_marker_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::deque<ScriptedReply> replies_;
  Hostility hostility_;
  std::string cursor_;
  std::string marker_;
  mutable std::optional<std::string> first_page_;
  mutable bool carried_marker_ = false;
};

struct HostileOutcome {
  InProcessRun run;
  bool carried = false;
};

HostileOutcome run_hostile(const CommandConversation& c, const std::vector<std::string>& args, Hostility hostility,
                           const std::string& cursor, const std::string& marker) {
  auto server = std::make_shared<HostileServer>(replies_of(c), hostility, cursor, marker);
  MemoryWriter out;
  HostileOutcome outcome{run_conversation(c, args, server, out), server->carried_marker()};
  outcome.run.out = out.text();
  return outcome;
}

// Every line of the run's output that holds `marker` is within the bound
// and says the size of what it cut. Returns how many lines hold it.
std::size_t expect_bounded(const std::string& what, const InProcessRun& run, const std::string& marker) {
  std::size_t lines = 0;
  for (const auto& [stream, text] : {std::pair{"standard output", &run.out}, {"standard error", &run.err}}) {
    for (const std::string_view line : split_text(*text, '\n')) {
      if (line.find(marker) == std::string_view::npos) continue;
      ++lines;
      EXPECT_LE(line.size(), kLongestLine)
          << what << ": a line of " << stream << " of " << line.size() << " bytes, starting: " << line.substr(0, 300);
      EXPECT_NE(line.find(" bytes)"), std::string_view::npos) << what << ": " << line.substr(0, 300);
    }
  }
  return lines;
}

// The conversation's arguments with one of them replaced by `argument`,
// for each that is neither an option nor a word of the command's path: its
// index and the arguments it gives.
std::vector<std::pair<std::size_t, std::vector<std::string>>> each_argument_replaced(const CommandConversation& c,
                                                                                     const std::string& argument) {
  std::vector<std::pair<std::size_t, std::vector<std::string>>> replaced;
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    if (c.args[i].starts_with("-")) continue;
    std::vector<std::string> args = c.args;
    args[i] = argument;
    if (command_path_of(args) != command_path_of(c.args)) continue;  // a word of the command's path
    replaced.emplace_back(i, std::move(args));
  }
  return replaced;
}

// Every listing, its first page answered with a long cursor: the page it
// names cannot be sent, is given the cursor again, or cannot be read.
TEST(RequestLineBound, EveryListingWithALongCursor) {
  const struct {
    Hostility hostility;
    std::size_t slashes;  // each sent as "%2F"
    const char* name;
  } cases[] = {
      {Hostility::CursorPastTheHead, 70'000, "a cursor past the head"},
      {Hostility::CursorRepeated, 20'000, "a long cursor given twice"},
      {Hostility::CursorToAnUnreadablePage, 20'000, "a long cursor to a page that cannot be read"},
  };
  std::set<std::string> listings;
  for (const auto& k : cases) {
    const std::string cursor(k.slashes, '/');
    for (const CommandConversation& c : command_conversations()) {
      const HostileOutcome outcome = run_hostile(c, c.args, k.hostility, cursor, "%2F%2F%2F%2F");
      if (!outcome.carried) continue;
      listings.insert(command_path_of(c.args));
      // The cursor shows in a request line escaped, or quoted raw.
      const std::string what = c.name + ", " + k.name;
      const std::size_t lines =
          expect_bounded(what, outcome.run, "%2F%2F%2F%2F") + expect_bounded(what, outcome.run, "////");
      EXPECT_NE(outcome.run.status, 0) << what;
      EXPECT_GT(lines, 0u) << what << ": no message names the cursor:\n" << outcome.run.err.substr(0, 2000);
    }
  }
  // The paged listings among the conversations were reached.
  EXPECT_TRUE(listings.contains("hosts"));
  EXPECT_TRUE(listings.contains("rollout list"));
}

// Every argument of every conversation made long: where it goes into the
// path of a request, that request cannot be sent, fails on its way, or
// gets a reply that cannot be read.
TEST(RequestLineBound, EveryArgumentInAPath) {
  const struct {
    Hostility hostility;
    std::size_t percents;  // each sent as "%25"
    const char* name;
  } cases[] = {
      {Hostility::ArgumentPastTheHead, 100'000, "an argument past the head"},
      {Hostility::ArgumentFailingTheExchange, 10'000, "a long argument, the exchange failing"},
      {Hostility::ArgumentToAnUnreadableReply, 10'000, "a long argument, its reply unreadable"},
  };
  const std::string marker = "%25%25%25%25";
  std::set<std::string> commands;
  for (const auto& k : cases) {
    const std::string argument(k.percents, '%');
    for (const CommandConversation& c : command_conversations()) {
      for (const auto& [i, args] : each_argument_replaced(c, argument)) {
        const HostileOutcome outcome = run_hostile(c, args, k.hostility, "", marker);
        if (!outcome.carried) continue;
        commands.insert(command_path_of(c.args));
        const std::string what = c.name + ", argument " + std::to_string(i + 1) + ", " + k.name;
        const std::size_t lines = expect_bounded(what, outcome.run, marker);
        // A write the server accepted is done whatever its reply's body.
        if (k.hostility != Hostility::ArgumentToAnUnreadableReply) {
          EXPECT_NE(outcome.run.status, 0) << what;
          EXPECT_GT(lines, 0u) << what << ": no message names the request:\n" << outcome.run.err.substr(0, 2000);
        }
      }
    }
  }
  // The commands whose arguments go into paths were reached.
  EXPECT_TRUE(commands.contains("host show"));
  EXPECT_TRUE(commands.contains("rollout pause"));
}

// Every argument of every conversation, option values included, made long
// and answered with the conversation's own replies: a message that echoes
// it back ("no team ...") shows its start and size, as one that names the
// request it went into does; a path shows as much as the system takes.
// No line of standard error is longer than such a path with the words
// around it.
TEST(RequestLineBound, EveryArgumentEchoed) {
  constexpr std::size_t kLongestEchoLine = kShownPathBytes + 1024;
  const std::string argument(100'000, 'q');
  for (const CommandConversation& c : command_conversations()) {
    for (const auto& [i, args] : each_argument_replaced(c, argument)) {
      const InProcessRun run = run_conversation(c, args, replies_of(c));
      for (const std::string_view line : split_text(run.err, '\n')) {
        EXPECT_LE(line.size(), kLongestEchoLine) << c.name << ", argument " << i + 1 << ": a line of standard error of "
                                                 << line.size() << " bytes: " << line.substr(0, 300);
      }
    }
  }
}

}  // namespace
}  // namespace wick
