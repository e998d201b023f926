/*
 * Tests unpacking from gzip bytes to a tree or an error, on archives built in memory and on stored
 * files from another tar writer. Each test runs a table of cases through one loop: accepted
 * archives are compared by their whole tree or their list of skipped names, refused ones by their
 * message. The message shows which layer noticed the problem: the path rule, the tar reader or the
 * gzip reader. The last table lowers the limits to a few kilobytes so that small archives reach
 * them.
 */
#include "workcopy/revision_archive.h"

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "workcopy/testing/archive_builder.h"

namespace wick {
namespace {

using testing::gzip;
using testing::TarBuilder;
using testing::TarEntry;

TEST(RevisionArchiveTest, Unpacks) {
  struct Case {
    std::string name;
    std::string archive;  // gzip-compressed
    SpecTree want;
  };
  // 7 + 120 + 5 = 132 bytes, more than the 100 of a tar header's name field. Splitting at the
  // slash into the ustar prefix would not help, as 125 bytes would remain.
  const std::string long_path = "layers/" + std::string(120, 'n') + ".toml";
  // Names such as "../link.toml" would fail the path rule on a regular member; they pass here
  // because the type is looked at before the name. In the PAX size case the header says 0 and the
  // record says 2, so a reader going by the header would take "AB" for the next header. The empty
  // archive is two zero blocks of 512 bytes, a complete end marker, unlike the empty tar stream
  // that is refused further down.
  const std::vector<Case> cases = {
      {"plain ustar files",
       gzip(TarBuilder().file("layers/a.toml", "A").file("routes/b.toml", "B").finish()),
       {{"layers/a.toml", "A"}, {"routes/b.toml", "B"}}},
      {"directory members are skipped",
       gzip(TarBuilder().add({"layers/", "", '5'}).file("layers/a.toml", "A").finish()),
       {{"layers/a.toml", "A"}}},
      {"links, FIFOs, contiguous and sparse members are skipped, whatever their names",
       gzip(TarBuilder()
                .add({"../link.toml", "", '2'})
                .add({"/hard.toml", "", '1'})
                .add({"fifo", "", '6'})
                .add({"./contig.toml", "data", '7'})
                .add({"sparse", "data", 'S', "", true})
                .add({"global", "9 x=yyy\n", 'g'})
                .file("a.toml", "A")
                .finish()),
       {{"a.toml", "A"}}},
      {"a sparse file in GNU tar's PAX form is skipped",
       gzip(TarBuilder()
                .pax("GNU.sparse.major", "1")
                .file("layers/GNUSparseFile.0/s.toml", "1\n0\n512\n")
                .file("a.toml", "A")
                .finish()),
       {{"a.toml", "A"}}},
      {"NUL type flag is a regular file", gzip(TarBuilder().add({"a.toml", "A", '\0'}).finish()), {{"a.toml", "A"}}},
      {"ustar prefix",
       gzip(TarBuilder().add({"a.toml", "A", '0', "layers/deep"}).finish()),
       {{"layers/deep/a.toml", "A"}}},
      {"GNU long name", gzip(TarBuilder().long_name(long_path).file("truncated", "L").finish()), {{long_path, "L"}}},
      {"GNU magic ignores the prefix field",
       gzip(TarBuilder().add({"a.toml", "A", '0', "junk", true}).finish()),
       {{"a.toml", "A"}}},
      {"PAX path",
       gzip(TarBuilder().pax("path", "layers/p.toml").file("other", "P").finish()),
       {{"layers/p.toml", "P"}}},
      {"PAX size overrides the header",
       gzip(TarBuilder().pax("size", "2").add({"a.toml", "AB", '0', "", false, 0}).finish()),
       {{"a.toml", "AB"}}},
      {"a later member wins", gzip(TarBuilder().file("a.toml", "1").file("a.toml", "2").finish()), {{"a.toml", "2"}}},
      {"end marker of the record size GNU tar writes",
       gzip(TarBuilder().file("a.toml", "A").finish() + std::string(8192, '\0')),
       {{"a.toml", "A"}}},
      {"whatever follows the end marker is not read",
       gzip(TarBuilder().file("a.toml", "A").finish() + "junk that is no header"),
       {{"a.toml", "A"}}},
      {"only the first gzip member is read",
       gzip(TarBuilder().file("a.toml", "A").finish()) + gzip(TarBuilder().file("b.toml", "B").finish()),
       {{"a.toml", "A"}}},
      {"empty archive", gzip(std::string(1024, '\0')), {}},
  };
  for (const auto& c : cases) {
    auto got = unpack_revision_archive(c.archive);
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().to_string();
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

// The sparse members skipped are named, in archive order, by the names
// GNU tar gives them: the header's name, or "GNU.sparse.name" where the PAX
// form keeps the real one apart from a made-up header name.
TEST(RevisionArchiveTest, NamesTheSparseMembersItSkips) {
  struct Case {
    std::string name;
    std::string archive;  // gzip-compressed
    std::vector<std::string> want;
  };
  // The FIFO row shows that only sparse members are reported, not everything that is skipped. The
  // row with the escape character works because the name is recorded before the UTF-8 and path
  // checks, which a skipped member never reaches.
  const std::vector<Case> cases = {
      {"none", gzip(TarBuilder().file("a.toml", "A").add({"fifo", "", '6'}).finish()), {}},
      {"old GNU sparse members among files",
       gzip(TarBuilder()
                .add({"layers/s.toml", "data", 'S', "", true})
                .file("a.toml", "A")
                .add({"layers/t.toml", "data", 'S', "", true})
                .finish()),
       {"layers/s.toml", "layers/t.toml"}},
      {"PAX form 1.0: the real name",
       gzip(TarBuilder()
                .pax("GNU.sparse.major", "1")
                .pax("GNU.sparse.name", "layers/s.toml")
                .file("layers/GNUSparseFile.0/s.toml", "1\n0\n512\n")
                .finish()),
       {"layers/s.toml"}},
      {"PAX form 0.0: the path",
       gzip(TarBuilder().pax("GNU.sparse.size", "512").pax("path", "layers/s.toml").file("layers/s.toml", "").finish()),
       {"layers/s.toml"}},
      {"a name is returned as it is; the command escapes it",
       gzip(TarBuilder().add({"a\x1b[2Jb", "", 'S', "", true}).finish()),
       {"a\x1b[2Jb"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> skipped;
    // The empty braces stand for the default limits, to reach the third argument.
    auto got = unpack_revision_archive(c.archive, {}, &skipped);
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().to_string();
    EXPECT_EQ(skipped, c.want) << c.name;
  }
}

std::string testdata(const std::string& name) {
  // Binary mode, so that no byte of the archive is translated. A file that cannot be opened gives
  // an empty string, which fails to unpack and so shows up as a failed case.
  std::ifstream in(std::string(WICK_SOURCE_DIR) + "/src/workcopy/testdata/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Archives written by another tar implementation, in its formats.
TEST(RevisionArchiveTest, ArchivesOfAnotherWriter) {
  struct Case {
    std::string file;
    SpecTree want;
  };
  const std::vector<Case> cases = {
      {"ustar.tar.gz", {{"layers/a.toml", "apiVersion = \"v1\"\n"}}},
      {"gnu_long_name.tar.gz", {{"layers/" + std::string(120, 'n') + ".toml", "x = 1\n"}}},
      {"pax_path.tar.gz", {{"layers/" + std::string(150, 'p') + ".toml", "y = 2\n"}}},
      // A sparse file of seven data regions between two files: its map goes
      // on in an extension block after its header.
      {"gnu_sparse.tar.gz", {{"layers/a.toml", "a = 1\n"}, {"layers/b.toml", "b = 2\n"}}},
  };
  // Finding layers/b.toml in the sparse archive shows that the reader took up again at the right
  // block after the member it skipped.
  for (const auto& c : cases) {
    auto got = unpack_revision_archive(testdata(c.file));
    ASSERT_TRUE(got.ok()) << c.file << ": " << got.error().to_string();
    EXPECT_EQ(*got, c.want) << c.file;
  }
}

// A gzip stream of `tar`, stored uncompressed, with `change` applied.
std::string damaged_gzip(const std::string& tar, const std::function<void(std::string&)>& change) {
  // Level 0 stores the tar bytes as they are, so a change can search the stream for file content
  // and alter it in place.
  std::string stream = gzip(tar, 0);
  // The stream ends in an 8-byte gzip trailer, the CRC-32 and then the length, 4 bytes each.
  // Changing the byte at size() - 8 therefore hits the CRC-32, and the one at size() - 1 the
  // length; dropping 3 bytes leaves the CRC-32 whole and the length incomplete.
  change(stream);
  return stream;
}

TEST(RevisionArchiveTest, Refusals) {
  std::string bad_checksum = TarBuilder().file("a.toml", "A").finish();
  // The name's first byte goes from 'a' to 'b', which raises the header's byte sum by one while
  // the stored checksum stays.
  bad_checksum[0] = 'b';
  const std::string whole = gzip(TarBuilder().file("a.toml", std::string(5000, 'x')).finish());
  // a.toml takes 1024 bytes, a header block and a data block, so cutting there ends the stream
  // exactly between the members. The run of 600 'b' is long enough to be found without doubt in
  // the stored stream.
  const std::string two_files = TarBuilder().file("a.toml", "A").file("b.toml", std::string(600, 'b')).finish();
  // As GNU tar writes it: the end marker, then zeros up to a 10240-byte record.
  const std::string padded_tar = two_files + std::string(10240 - two_files.size(), '\0');
  struct Case {
    std::string name;
    std::string archive;
    // Compared with the start of the message only, so a case can leave out what follows, such as
    // the quoted name after "archive member name is not UTF-8".
    std::string error;
  };
  // Cuts made before compressing leave the gzip stream whole, so the tar reader has to notice
  // them; cuts made after it are for the gzip reader. Turning one 'b' of the data into 'c' breaks
  // nothing in the tar, whose checksum covers headers only, so just the CRC-32 can tell. In the
  // padded tar the members and two zero blocks end at byte 3584, so cutting 4000 bytes off the end
  // falls in the zeros behind the marker and is found only because the gzip stream is read to its
  // end.
  const std::vector<Case> cases = {
      {"leading ./", gzip(TarBuilder().file("./a.toml", "A").finish()), "archive contains an invalid path ./a.toml"},
      {"PAX path climbing out", gzip(TarBuilder().pax("path", "../x.toml").file("a.toml", "A").finish()),
       "archive contains an invalid path ../x.toml"},
      {"absolute name", gzip(TarBuilder().file("/etc/x.toml", "A").finish()),
       "archive contains an invalid path /etc/x.toml"},
      {"not a toml file", gzip(TarBuilder().file("layers/a.txt", "A").finish()),
       "archive contains an invalid path layers/a.txt"},
      {"control character shown quoted", gzip(TarBuilder().file("a\x1b[2J.toml", "A").finish()),
       "archive contains an invalid path \"a\\u{1b}[2J.toml\""},
      {"name not UTF-8", gzip(TarBuilder().file("a\xff.toml", "A").finish()), "archive member name is not UTF-8"},
      {"bad checksum", gzip(bad_checksum), "tar: header checksum mismatch"},
      {"truncated in data", whole.substr(0, whole.size() / 2), "gzip: unexpected end of stream"},
      {"truncated tar", gzip(TarBuilder().file("a.toml", std::string(2000, 'x')).bytes().substr(0, 1000)),
       "archive is truncated"},
      {"half a header", gzip(TarBuilder().file("a.toml", "A").bytes().substr(0, 100)), "archive is truncated"},
      {"long name without member", gzip(TarBuilder().long_name("a.toml").bytes()), "archive is truncated"},
      {"end of stream without end marker", gzip(TarBuilder().file("a.toml", "A").bytes()), "archive is truncated"},
      {"end of stream between members", gzip(two_files.substr(0, 1024)), "archive is truncated"},
      {"end of stream inside the end marker", gzip(TarBuilder().file("a.toml", "A").bytes() + std::string(512, '\0')),
       "archive is truncated"},
      {"gzip of an empty tar stream", gzip(""), "archive is truncated"},
      {"damaged data under the CRC-32",
       damaged_gzip(two_files, [](std::string& s) { s[s.find(std::string(600, 'b')) + 300] = 'c'; }),
       "gzip: incorrect data check"},
      {"wrong CRC-32 field", damaged_gzip(two_files, [](std::string& s) { s[s.size() - 8] ^= 1; }),
       "gzip: incorrect data check"},
      {"wrong length field", damaged_gzip(two_files, [](std::string& s) { s[s.size() - 1] ^= 1; }),
       "gzip: incorrect length check"},
      {"trailer missing", damaged_gzip(two_files, [](std::string& s) { s.resize(s.size() - 8); }),
       "gzip: unexpected end of stream"},
      {"trailer cut short", damaged_gzip(two_files, [](std::string& s) { s.resize(s.size() - 3); }),
       "gzip: unexpected end of stream"},
      {"stream cut after the tar end marker",
       damaged_gzip(padded_tar, [](std::string& s) { s.resize(s.size() - 4000); }), "gzip: unexpected end of stream"},
      {"not gzip", TarBuilder().file("a.toml", "A").finish(), "gzip: incorrect header check"},
      {"empty body", "", "gzip: unexpected end of stream"},
      {"malformed PAX record", gzip(TarBuilder().add({"pax", "99 path=x\n", 'x'}).file("a.toml", "A").finish()),
       "tar: malformed PAX record"},
      {"negative base-256 size",
       [] {
         std::string tar = TarBuilder().file("a.toml", "A").finish();
         // Offset 124 starts the 12-byte size field. The top bit of its first byte selects
         // base-256, and 0xff there makes the number negative.
         tar[124] = static_cast<char>(0xff);
         // With the checksum made to match again, the size is the only thing wrong with the
         // header.
         testing::fix_checksum(tar);
         return gzip(tar);
       }(),
       "tar: negative size in header"},
      {"invalid octal size",
       [] {
         std::string tar = TarBuilder().file("a.toml", "A").finish();
         // 9 is not an octal digit.
         tar[125] = '9';
         testing::fix_checksum(tar);
         return gzip(tar);
       }(),
       "tar: invalid size in header"},
  };
  for (const auto& c : cases) {
    auto got = unpack_revision_archive(c.archive);
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error().to_string().substr(0, c.error.size()), c.error) << c.name << ": " << got.error().to_string();
  }
}

// `tar` with zeros after it up to `size` bytes.
std::string padded(std::string tar, std::size_t size) {
  // `size` has to be at least the tar's own length, since resize would otherwise cut the archive.
  tar.resize(size, '\0');
  return tar;
}

TEST(RevisionArchiveTest, Caps) {
  // In field order: 4096 bytes of compressed body, 8192 of decompressed stream, 1024 for each
  // member.
  const ArchiveLimits small{4096, 8192, 1024};
  struct Case {
    std::string name;
    std::string archive;
    std::string error;  // "" when it must pass
  };
  // The sparse member of 2000 bytes is refused although it would be skipped, so the cap holds
  // whatever the type. Six files of 1000 bytes each stay under the member cap, but take 512 + 1024
  // bytes apiece in the tar, 9216 together, which is over the stream cap; their repeated letters
  // compress to far less than the body cap. The 4097 bytes of 'x' are not gzip at all, and the
  // message shows that the body's size is checked before anything is decompressed.
  const std::vector<Case> cases = {
      {"member at the cap", gzip(TarBuilder().file("a.toml", std::string(1024, 'x')).finish()), ""},
      {"member over the cap", gzip(TarBuilder().file("a.toml", std::string(1025, 'x')).finish()),
       "tar: member larger than 1024 bytes"},
      {"name record over the cap", gzip(TarBuilder().long_name(std::string(1100, 'n') + ".toml").finish()),
       "tar: name record larger than 1024 bytes"},
      {"skipped member over the cap", gzip(TarBuilder().add({"sparse", std::string(2000, 'x'), 'S'}).finish()),
       "tar: member larger than 1024 bytes"},
      // What follows the end marker is decompressed too, so zeros there
      // set the stream's length to the byte.
      {"decompressed stream at the cap", gzip(padded(TarBuilder().file("a.toml", "A").finish(), 8192)), ""},
      {"decompressed stream one byte over the cap", gzip(padded(TarBuilder().file("a.toml", "A").finish(), 8193)),
       "gzip: more than 8192 bytes decompressed"},
      {"decompressed stream over the cap",
       gzip(TarBuilder()
                .file("a.toml", std::string(1000, 'a'))
                .file("b.toml", std::string(1000, 'b'))
                .file("c.toml", std::string(1000, 'c'))
                .file("d.toml", std::string(1000, 'd'))
                .file("e.toml", std::string(1000, 'e'))
                .file("f.toml", std::string(1000, 'f'))
                .finish()),
       "gzip: more than 8192 bytes decompressed"},
      {"base-256 size over the cap",
       [] {
         std::string tar = TarBuilder().file("a.toml", "A").finish();
         std::string field(12, '\0');
         // The top bit alone marks a positive base-256 number.
         field[0] = static_cast<char>(0x80);
         // The second byte from the end counts 256s, so 0x10 gives 16 * 256. The archive is
         // shorter than that, so getting the cap's message and not "archive is truncated" shows
         // that the size is checked before the data is read.
         field[10] = 0x10;  // 4096
         tar.replace(124, 12, field);
         testing::fix_checksum(tar);
         return gzip(tar);
       }(),
       "tar: member larger than 1024 bytes"},
      {"body over the cap", std::string(4097, 'x'), "archive larger than 4096 bytes"},
  };
  for (const auto& c : cases) {
    auto got = unpack_revision_archive(c.archive, small);
    if (c.error.empty()) {
      EXPECT_TRUE(got.ok()) << c.name << ": " << got.error().to_string();
      continue;
    }
    ASSERT_FALSE(got.ok()) << c.name;
    // The whole message is compared here, not just its start, so the limit printed in it is
    // checked too.
    EXPECT_EQ(got.error().to_string(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace wick
