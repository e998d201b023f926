/*
 * Compares each streamed listing with the same replies read whole and then rendered, so the
 * expected output is computed and not written out by hand. Tables of reply bodies, well formed and
 * odd, are run through each way of making rows, in table and JSON mode. print_with runs one
 * command against a fake transport and memory streams and returns its status and output; the tests
 * call it once for the streamed print and, where outputs are compared, once for the gathered one.
 * To cover a new shape of reply, add it to page_cases or reply_bodies, and both comparing tests
 * pick it up.
 */
#include "commands/framework/listing_fetch.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/api_client.h"
#include "api/testing/fake_transport.h"
#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/json_text.h"
#include "output/cell_text.h"
#include "output/render_frame.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

// Plain member names, so table mode takes the path that reads cells without whole items. The cases
// below give these members odd values: missing, null, repeated, or of another type.
constexpr Column kColumns[] = {
    {"NAME", "name"}, {"KIND", "kind"}, {"SEEN", "last_seen_at"}, {"LABELS", "labels"}, {"SIZE", "size"}};
// A column that points into the item needs the whole item.
constexpr Column kPointerColumns[] = {{"NAME", "name"}, {"ENV", "/labels/env"}};

// What one run left behind: its status, and all it wrote to standard output, also when it failed.
struct Printed {
  Status status;
  std::string out;
};

// `bodies` as the replies to the pages of "/api/v1/hosts".
std::shared_ptr<FakeTransport> pages(const std::vector<std::string>& bodies) {
  // One reply with status 200 is queued per body, in the order the pages are asked for.
  auto fake = std::make_shared<FakeTransport>();
  for (const std::string& body : bodies) fake->reply(200, body);
  return fake;
}

// Runs `print` in a context of its own. Each call builds a new transport from the bodies, so two
// runs to be compared both start at the first page.
template <class Print>
Printed print_with(const std::vector<std::string>& bodies, bool json, const Print& print) {
  MemoryWriter out, err;
  MemoryReader in;
  const CommandContext ctx{.cwd = ".",
                           .cache_dir = "cache",
                           .client = pages(bodies),
                           .stdout = out,
                           .stderr = err,
                           .stdin = in,
                           .json = json};
  // Must run before the text is taken, since `out` is filled by this call.
  Status status = print(ctx);
  return {std::move(status), out.text()};
}

// A listing as its pages' bodies in order, with a name for the failure messages.
struct PagesCase {
  const char* name;
  std::vector<std::string> bodies;
};

// Listings of one or two pages whose details are easy to get wrong when reading in a stream: no
// items, items that are no objects, a name given twice, escapes, labels in many shapes, and an
// items member that comes twice, where the first one's rows must not remain.
std::vector<PagesCase> page_cases() {
  return {
      {"two pages",
       {R"({"items": [{"name": "web-1", "kind": "vm", "last_seen_at": "2024-05-01T12:34:56.789+02:00",
                       "labels": {"env": "prod", "rack": "r1"}, "size": 1.5}], "next_cursor": "p2"})",
        R"({"items": [{"name": "db-1", "labels": {"display_name": "Data"}, "size": 12}], "next_cursor": null,
            "total": 2, "a_first": [1]})"}},
      {"empty listing", {R"({"items": []})"}},
      {"no items member", {R"({"next_cursor": null, "total": 0})"}},
      {"odd items and values",
       {R"({"items": [null, "text", 5, [], {}, {"name": "", "kind": null, "labels": [], "size": -0},
                      {"name": "naïve 日本", "kind": true, "labels": {}, "last_seen_at": "2024-05-01"},
                      {"name": "esc\"aped\u00e9", "name": "last one counts", "last_seen_at": 17}]})"}},
      {"labels of every shape",
       {R"({"items": [{"labels": {"a": "1", "b": "", "c": "x y"}}, {"labels": {"b": "2", "a": "1"}},
                      {"labels": {"a": "1", "a": "2"}}, {"labels": {"a": "caf\u00e9", "b": "\"q\""}},
                      {"labels": {"display_name": "", "z": "1"}}, {"labels": {"a": "1", "display_name": "Shown"}},
                      {"labels": {"a": 1, "b": null, "c": ["x", "y"]}}, {"labels": {"": "empty key"}},
                      {"labels": {"k": "naïve 日本"}}, {"last_seen_at": {"a": "2024-05-01T12:34:56.789Z"}}]})"}},
      {"a page the one-pass reader gives up on",
       {R"({"items": [{"name": "a"}], "next_cursor": "p2"})",
        R"({"items": [{"name": "b"}, {"name": "c", "size": 1e-400}], "next_cursor": null})"}},
      {"items named twice: the last counts",
       {R"({"items": [{"name": "first"}], "items": [{"name": "second"}, {"name": "third"}]})"}},
  };
}

// Replies of every shape, each the one page of a listing or the one reply
// read whole.
std::vector<std::string> reply_bodies() {
  // Includes replies that are no listing or no JSON at all, and items of a wrong type before or
  // after a good array. The last body needs its explicit length: the object takes 26 characters,
  // the NUL one and "after" five, 32 together, and without the length the string would end at the
  // NUL.
  std::vector<std::string> bodies = {
      R"({"items": null, "b": 1})",
      R"({"z": [], "items": [{"name": "x", "labels": {"a": "1"}}], "a": {"items": [2]}, "item": 0, "itemz": 1})",
      R"({"items": [], "next_cursor": "c"})",
      R"({})",
      "[1]",
      "<html>busy</html>",
      "",
      R"({"items": )" + std::string(128, '[') + std::string(128, ']') + "}",
      R"({"items": {"name": "x"}, "zz": true})",
      R"({"items": [{"name": "first"}], "items": 3})",
      R"({"items": [{"name": "a"}], "size": 123456789012345678901})",
      R"({"items": [{"name": "a", "size": 1e-400}], "size": 1})",
      R"({"items": [{"name": "a"}, 2], "b": 1, "items": [{"name": "b", "labels": {"x": "1"}}]})",
      R"({"items": [{"name": "a"}], "items": null})",
      std::string("{\"items\": [{\"name\": \"a\"}]}\0after", 32),
  };
  // Adds each page as a reply of its own. Some of them name a next page that is not there, so a
  // paged listing must then end as the gathering ends.
  for (const PagesCase& c : page_cases()) bodies.insert(bodies.end(), c.bodies.begin(), c.bodies.end());
  return bodies;
}

// A paged listing prints what the listing gathered whole prints (list_all,
// then render_reply), in both modes, whatever the shape of its pages, and
// fails as the gathering fails, printing nothing.
TEST(PrintListing, PrintsWhatTheGatheredListingPrints) {
  const std::vector<std::string> headers = {"NAME", "LABELS!"};
  // The "!" marks cells that this function made, so a table built from plain columns could not
  // pass for it.
  const ItemRow row = [](const Json& item) {
    return TableRow{field_text(item, "name"), value_text(member_or_null(item, "labels")) + "!"};
  };
  // Keeps items whose size is absent or null. In the "two pages" case the sizes are 1.5 and 12, so
  // nothing is kept and the empty result of a filter is checked as well.
  const ItemFilter without_size = [](const Json& item) { return member_or_null(item, "size").is_null(); };
  // Each way a table is made: rows a function makes, columns read straight
  // from the page's text, columns that point into the item, and columns of
  // only some items; with what the gathered items make of it.
  struct Shape {
    const char* name;
    // The call under test; `table` below makes the expected table from the gathered items.
    std::function<Status(const CommandContext&)> streamed;
    std::function<std::string(const Json& items)> table;
    // Null means every item is shown; otherwise the gathered items are filtered with it before
    // they are rendered.
    const ItemFilter* keep = nullptr;
  };
  const Shape shapes[] = {
      {"rows", [&](const CommandContext& ctx) { return fetch_and_print_listing(ctx, "/api/v1/hosts", headers, row); },
       [&](const Json& items) { return format_table(headers, rows_of(items, row)); }},
      {"columns", [&](const CommandContext& ctx) { return fetch_and_print_listing(ctx, "/api/v1/hosts", kColumns); },
       [&](const Json& items) { return table_of_items(items, kColumns); }},
      {"pointer columns",
       [&](const CommandContext& ctx) { return fetch_and_print_listing(ctx, "/api/v1/hosts", kPointerColumns); },
       [&](const Json& items) { return table_of_items(items, kPointerColumns); }},
      {"columns of the items kept",
       [&](const CommandContext& ctx) { return fetch_and_print_listing(ctx, "/api/v1/hosts", kColumns, without_size); },
       [&](const Json& items) { return table_of_items(items, kColumns); }, &without_size},
  };
  std::vector<PagesCase> cases = page_cases();
  // A single body is a listing of one page. The 7 listings and 24 single bodies make 31 cases, and
  // with 4 shapes in 2 modes 248 comparisons.
  for (const std::string& body : reply_bodies()) cases.push_back({"one page", {body}});
  for (const Shape& shape : shapes) {
    for (const PagesCase& c : cases) {
      for (bool json : {false, true}) {
        // Names the shape, the case, its bodies and the mode, as a failed check in these loops
        // would not tell which combination it was.
        std::string what = std::string(shape.name) + ", " + c.name + ":";
        for (const std::string& body : c.bodies) what += " " + body;
        if (json) what += " (json)";
        auto printed = print_with(c.bodies, json, shape.streamed);
        auto gathered = print_with(c.bodies, json, [&](const CommandContext& ctx) -> Status {
          WICK_ASSIGN(Json all, ApiClient(ctx.client).list_all("/api/v1/hosts"));
          if (shape.keep != nullptr) {
            // The filter runs after gathering here and during reading in the streamed print; both
            // must leave the same items in the same order.
            Json kept = Json::array();
            for (const Json& item : all["items"]) {
              if ((*shape.keep)(item)) kept.push_back(item);
            }
            all["items"] = std::move(kept);
          }
          return render_reply(ctx, all, [&] { return shape.table(all["items"]); });
        });
        EXPECT_EQ(printed.status.ok(), gathered.status.ok()) << what;
        // The error texts are compared just when both sides failed, since a success has no error
        // to ask for; a mismatch was reported by the check above.
        if (!gathered.status.ok() && !printed.status.ok()) {
          EXPECT_EQ(printed.status.error().to_string(), gathered.status.error().to_string()) << what;
        }
        // Checked for failures too: a failed gathering returns before it renders, so its output is
        // empty and the streamed one must be empty as well.
        EXPECT_EQ(printed.out, gathered.out) << what;
      }
    }
  }
}

// A listing that fails prints nothing, whatever pages came before, and
// fails as the gathered listing fails.
TEST(PrintListing, FailsAsTheGatheredListingAndPrintsNothing) {
  // A good page that leads to a second one, so that a row is already read when the later page
  // fails.
  const std::string first = R"({"items": [{"name": "a"}], "next_cursor": "p2"})";
  // 128 nested arrays, which the object around them brings to 129 levels.
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  // The repeated cursor is a case of its own: the second page names p2 again, and following it
  // would ask for the same page without end.
  const PagesCase cases[] = {
      {"a later page no object", {first, "[1]"}},
      {"a later page no JSON", {first, "<html>busy</html>"}},
      {"nested past the bound", {R"({"items": )" + deep + "}"}},
      {"a repeated cursor", {first, R"({"items": [], "next_cursor": "p2"})"}},
      {"items no array", {R"({"items": {"name": "x"}, "zz": true})"}},
      {"a later page's items no array", {first, R"({"items": "b"})"}},
      {"items no array on a page the one-pass reader gives up on",
       {first, R"({"items": {"0": {"name": "b"}}, "size": 1e-400})"}},
      {"items named twice, the last no array", {R"({"items": [{"name": "first"}], "items": 3})"}},
  };
  for (const PagesCase& c : cases) {
    auto expected = ApiClient(pages(c.bodies)).list_all("/api/v1/hosts");
    // Makes sure that the gathering does fail; otherwise the case would no longer test what its
    // name says.
    ASSERT_FALSE(expected.ok()) << c.name;
    for (bool json : {false, true}) {
      auto printed = print_with(c.bodies, json, [&](const CommandContext& ctx) {
        return fetch_and_print_listing(ctx, "/api/v1/hosts", kColumns);
      });
      ASSERT_FALSE(printed.status.ok()) << c.name;
      EXPECT_EQ(printed.status.error().to_string(), expected.error().to_string()) << c.name;
      // Holds even where the first page was good and its item "a" had been taken in before the
      // error.
      EXPECT_EQ(printed.out, "") << c.name;
    }
  }
}

// One reply's listing prints what the reply read whole prints (ListingRead,
// then render_reply), in both modes and whatever its shape, and fails as
// that reading fails, printing nothing.
TEST(PrintReplyListing, PrintsWhatTheReplyReadWholePrints) {
  const std::vector<std::string> headers = {"NAME", "LABELS!"};
  const ItemRow row = [](const Json& item) {
    return TableRow{field_text(item, "name"), value_text(member_or_null(item, "labels")) + "!"};
  };
  const std::vector<std::string> bodies = reply_bodies();
  // Each way a table is made: rows a function makes, columns read straight
  // from the reply's text, and columns that point into the item.
  struct Shape {
    const char* name;
    std::function<Status(const CommandContext&)> streamed;
    std::function<std::string(const Json& items)> table;
  };
  // One row per label, none for an item without labels.
  const ItemRows label_rows = [](const Json& item) {
    std::vector<TableRow> rows;
    const Json& labels = member_or_null(item, "labels");
    if (!labels.is_object()) return rows;
    for (auto it = labels.begin(); it != labels.end(); ++it) {
      rows.push_back({field_text(item, "name") + "/" + it.key(), value_text(it.value())});
    }
    return rows;
  };
  const Shape shapes[] = {
      {"rows per item",
       [&](const CommandContext& ctx) {
         return fetch_and_print_reply_listing(ctx, "/api/v1/connections", headers, label_rows);
       },
       [&](const Json& items) {
         std::vector<TableRow> table;
         // Items that are no array leave the table with its headers alone.
         if (items.is_array()) {
           for (const Json& item : items) {
             for (TableRow& r : label_rows(item)) table.push_back(std::move(r));
           }
         }
         return format_table(headers, table);
       }},
      {"rows",
       [&](const CommandContext& ctx) {
         return fetch_and_print_reply_listing(ctx, "/api/v1/connections", headers, row);
       },
       [&](const Json& items) { return format_table(headers, rows_of(items, row)); }},
      {"columns",
       [&](const CommandContext& ctx) { return fetch_and_print_reply_listing(ctx, "/api/v1/connections", kColumns); },
       [&](const Json& items) { return table_of_items(items, kColumns); }},
      {"pointer columns",
       [&](const CommandContext& ctx) {
         return fetch_and_print_reply_listing(ctx, "/api/v1/connections", kPointerColumns);
       },
       [&](const Json& items) { return table_of_items(items, kPointerColumns); }},
  };
  // 4 shapes, 24 bodies and 2 modes make 192 comparisons.
  for (const Shape& shape : shapes) {
    for (const std::string& body : bodies) {
      for (bool json : {false, true}) {
        const std::string what = std::string(shape.name) + ": " + body + (json ? " (json)" : "");
        auto printed = print_with({body}, json, shape.streamed);
        auto whole = print_with({body}, json, [&](const CommandContext& ctx) -> Status {
          // ListingRead gives the reply as one value, where the streamed print hands its items on
          // one by one.
          WICK_ASSIGN(const Json reply, ApiClient(ctx.client).call(get_request("/api/v1/connections"), ListingRead{}));
          // Goes through member_or_null because a reply may have no items member; the table
          // function then gets null.
          return render_reply(ctx, reply, [&] { return shape.table(member_or_null(reply, "items")); });
        });
        EXPECT_EQ(printed.status.ok(), whole.status.ok()) << what;
        if (!whole.status.ok() && !printed.status.ok()) {
          EXPECT_EQ(printed.status.error().to_string(), whole.status.error().to_string()) << what;
        }
        // As with paged listings, also compared after a failure, when both outputs must be empty.
        EXPECT_EQ(printed.out, whole.out) << what;
      }
    }
  }
}

}  // namespace
}  // namespace wick
