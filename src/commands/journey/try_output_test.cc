/*
 * Runs write_try_output against a real temporary directory and compares three things: the returned
 * paths, the files on disk and the content of result.json. The cases cover naming, collisions
 * within a run and failures at different stages, where what is left on disk matters as much as the
 * error text. The last test checks the JSON-mode reply, which needs no directory.
 */
#include "commands/journey/try_output.h"

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Strips the temporary directory, whose location varies, so that lists compare as plain names.
// lexically_relative works on the path text alone and does not consult the disk.
std::vector<std::string> names(const std::vector<fs::path>& paths, const fs::path& dir) {
  std::vector<std::string> out;
  for (const fs::path& p : paths) out.push_back(p.lexically_relative(dir).string());
  return out;
}

TEST(WriteTryOutput, WritesItemsThenTheReply) {
  TempDir tmp;
  // Neither "new" nor "out" exists yet, so the call has to create the parent as well.
  const fs::path dir = tmp.path() / "new" / "out";
  // The raw string is broken off wherever a payload is encoded at run time. By `part`,
  // "sub/dir/x.json.json" is written as "x.json.json" with "x.txt", "a/." as "a", "x/../y" as "y",
  // and the item without a `part` as "evidence". The items with ".." and "" carry invalid Base64
  // on purpose: the call succeeds only if they are skipped before decoding.
  const Json reply = Json::parse(R"({"result": "passed", "evidence": [
      {"part": "step-01.json", "data": ")" +
                                 base64_encode("{\"a\":1}") + R"(", "text": "step one"},
      {"part": "screenshot.png", "data": ")" +
                                 base64_encode(std::string("\x89PNG\0", 5)) + R"("},
      {"part": "only-text.json", "text": "kept"},
      {"part": "sub/dir/x.json.json", "data": "", "text": "x"},
      {"part": "..", "data": "not base64 but skipped"},
      {"part": "", "data": "!!"},
      {"part": "a/.", "data": ")" +
                                 base64_encode("A") + R"("},
      {"part": "x/../y", "data": ")" +
                                 base64_encode("Y") + R"("},
      {"data": ")" + base64_encode("E") +
                                 R"(", "text": 5},
      "not an object",
      {"part": "d.json", "data": 7, "text": "stays"}]})");
  auto written = write_try_output(dir, reply);
  ASSERT_TRUE(written) << written.error().to_string();
  // result.json leads the list although it is written last; the rest follow the array, each text
  // right after its data file.
  EXPECT_EQ(names(*written, dir),
            (std::vector<std::string>{"result.json", "step-01.json", "step-01.txt", "screenshot.png", "x.json.json",
                                      "x.txt", "a", "y", "evidence"}));
  EXPECT_EQ(read_test_file(dir / "step-01.json"), "{\"a\":1}");
  EXPECT_EQ(read_test_file(dir / "step-01.txt"), "step one");
  // The length is given because the bytes end in a NUL, which a plain C string would lose; this
  // shows that binary data survives the round trip.
  EXPECT_EQ(read_test_file(dir / "screenshot.png"), std::string("\x89PNG\0", 5));
  // Empty `data` is valid and makes an empty file, unlike absent `data`, which makes none.
  EXPECT_EQ(read_test_file(dir / "x.json.json"), "");
  EXPECT_EQ(read_test_file(dir / "x.txt"), "x");
  // Listing from the parent shows that directories inside a `part` create nothing, neither "sub"
  // nor "x", and that nothing lands beside "out".
  EXPECT_EQ(tree_entries(tmp.path() / "new"),
            (std::vector<std::string>{"out", "out/a", "out/evidence", "out/result.json", "out/screenshot.png",
                                      "out/step-01.json", "out/step-01.txt", "out/x.json.json", "out/x.txt", "out/y"}));
  // What was written is out of result.json; skipped items and unwritten
  // texts stay as they came.
  const Json result = Json::parse(read_test_file(dir / "result.json"));
  // All eleven items keep their places, so an index in an error message also fits result.json.
  EXPECT_EQ(result["evidence"], Json::parse(R"([
      {"part": "step-01.json"}, {"part": "screenshot.png"}, {"part": "only-text.json", "text": "kept"},
      {"part": "sub/dir/x.json.json"}, {"part": "..", "data": "not base64 but skipped"}, {"part": "", "data": "!!"},
      {"part": "a/."}, {"part": "x/../y"}, {}, "not an object", {"part": "d.json", "text": "stays"}])"));
  EXPECT_EQ(read_test_file(dir / "result.json").back(), '\n');
}

// result.json is the program's own: an item of that name, or of the name a
// later item or text companion would take, is written under a name of its
// own, and every path is listed once.
TEST(WriteTryOutput, NamesTakenInTheRunAreMadeUnique) {
  TempDir tmp;
  // "result.json" is reserved, so the first item becomes "result-2.json" and its text
  // "result-2.txt". "Result-2.JSON" then matches a taken name when case is ignored and becomes
  // "Result-2-2.JSON". "x/a.b.c" loses its directory, meets "a.b.c" and becomes "a.b-2.c".
  const Json reply = Json::parse(R"({"evidence": [
      {"part": "result.json", "data": ")" +
                                 base64_encode("old") + R"(", "text": "t"},
      {"part": "Result-2.JSON", "data": ")" +
                                 base64_encode("R") + R"("},
      {"part": "a.b.c", "data": ")" +
                                 base64_encode("1") + R"("},
      {"part": "x/a.b.c", "data": ")" +
                                 base64_encode("2") + R"("}]})");
  auto written = write_try_output(tmp.path(), reply);
  ASSERT_TRUE(written) << written.error().to_string();
  EXPECT_EQ(names(*written, tmp.path()), (std::vector<std::string>{"result.json", "result-2.json", "result-2.txt",
                                                                   "Result-2-2.JSON", "a.b.c", "a.b-2.c"}));
  EXPECT_EQ(read_test_file(tmp.path() / "result-2.json"), "old");
  EXPECT_EQ(read_test_file(tmp.path() / "Result-2-2.JSON"), "R");
  EXPECT_EQ(read_test_file(tmp.path() / "a.b-2.c"), "2");
  // The reply keeps the server's `part`; the changed name shows only in the returned paths.
  EXPECT_EQ(Json::parse(read_test_file(tmp.path() / "result.json"))["evidence"][0],
            Json::parse(R"({"part": "result.json"})"));
}

// "QQ=" is one character short of a Base64 group of four, while "QQ==" decodes to "A". The failure
// falls on the middle item, to show what happens on either side of it.
TEST(WriteTryOutput, BadBase64StopsBeforeResultJson) {
  TempDir tmp;
  write_test_file(tmp.path() / "b.png", "older");
  const Json reply = Json::parse(R"({"evidence": [{"part": "a.png", "data": ")" + base64_encode("A") +
                                 R"("}, {"part": "b.png", "data": "QQ="}, {"part": "c.png", "data": "QQ=="}]})");
  auto written = write_try_output(tmp.path(), reply);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().to_string(), "evidence[1].data (b.png): not valid Base64");
  // a.png stays from before the failure, while c.png and result.json were never reached.
  EXPECT_EQ(tree_entries(tmp.path()), (std::vector<std::string>{"a.png", "b.png"}));
  // The old content proves that decoding failed before the file was touched.
  EXPECT_EQ(read_test_file(tmp.path() / "b.png"), "older");
}

// With no items to plan, the directory still gets its result.json, indented by two spaces and
// ending in a newline.
TEST(WriteTryOutput, AReplyWithoutEvidenceIsWrittenAsIs) {
  TempDir tmp;
  auto written = write_try_output(tmp.path(), Json::parse(R"({"result": "failed"})"));
  ASSERT_TRUE(written);
  EXPECT_EQ(read_test_file(tmp.path() / "result.json"), "{\n  \"result\": \"failed\"\n}\n");
}

// A regular file stands where a parent directory is needed, so creation fails before any item is
// looked at, and the error names the directory asked for.
TEST(WriteTryOutput, ADirectoryThatCannotBeMadeIsNamed) {
  TempDir tmp;
  write_test_file(tmp.path() / "file", "x");
  auto written = write_try_output(tmp.path() / "file" / "out", Json::object());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().to_string(),
            "writing " + (tmp.path() / "file/out").string() + ": Not a directory (os error 20)");
}

// A directory already holds the item's name, so the file cannot replace it. The message puts the
// item's index before the usual "writing" error.
TEST(WriteTryOutput, AFileThatCannotBeWrittenIsNamedAsTheServers) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "a.png");
  auto written = write_try_output(tmp.path(), Json::parse(R"({"evidence": [{"part": "a.png", "data": "QQ=="}]})"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().to_string(), "evidence[0] takes its name from the server: writing " +
                                             (tmp.path() / "a.png").string() + ": Is a directory (os error 21)");
  // The first failed item ends the call, so the reply is not written either.
  EXPECT_FALSE(fs::exists(tmp.path() / "result.json"));
}

// The item's other member `n` stays, as do the plain text "s" and the item that had nothing to
// drop.
TEST(TryReplyJson, DropsDataAndTextOfObjectItemsAndListsFiles) {
  const Json reply = Json::parse(
      R"({"result": "passed", "evidence": [{"part": "a", "data": "QQ==", "text": "t", "n": 1}, "s", {"part": ".."}]})");
  EXPECT_EQ(try_reply_json(reply, {"/o/result.json"}), Json::parse(R"({"result": "passed",
      "evidence": [{"part": "a", "n": 1}, "s", {"part": ".."}], "files": ["/o/result.json"]})"));
  // Without evidence or written files, `files` is still present as an empty array, so readers of
  // the JSON can rely on the key for an object reply.
  EXPECT_EQ(try_reply_json(Json::parse(R"({"result": "x"})"), {}), Json::parse(R"({"result": "x", "files": []})"));
}

}  // namespace
}  // namespace wick
