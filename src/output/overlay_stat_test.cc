/*
 * Runs format_overlay_diff over a table of base and overlay pairs and compares the whole text, so
 * that counts, notes, spacing and group order are all fixed.
 */
#include "output/overlay_stat.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Counts are of lines: in the modified file y = 2 becomes y = 3 and z = 4 is new, which gives +2
// -1.
TEST(FormatOverlayDiff, Summaries) {
  struct Case {
    const char* name;
    SpecTree base;
    // A path with nullopt is deleted; one that the base lacks is added.
    Overlay overlay;
    const char* text;
  };
  const Case cases[] = {
      {"empty overlay", {{"a.toml", "x\n"}}, {}, " 0 file(s) changed\n"},
      {"modified, added and deleted files",
       {{"layers/a.toml", "x = 1\ny = 2\n"}, {"layers/gone.toml", "a\nb\nc\n"}},
       {{"layers/a.toml", "x = 1\ny = 3\nz = 4\n"},
        {"layers/gone.toml", std::nullopt},
        {"layers/new.toml", "n = 1\n"}},
       " layers/a.toml | +2 -1\n"
       " layers/gone.toml | +0 -3 (deleted)\n"
       " layers/new.toml | +1 -0 (added)\n"
       " 3 file(s) changed\n"},
      {"an unchanged entry counts as a file but makes no group",
       {{"a.toml", "x\n"}, {"b.toml", "x\n"}},
       {{"a.toml", "x\n"}, {"b.toml", "x\n"}},
       " a.toml | +0 -0\n b.toml | +0 -0\n 2 file(s) changed\n"},
      {"the same replacement in three files",
       {{"a.toml", "name = \"a\"\nport = 80\n"},
        {"b.toml", "port = 80\n"},
        {"c.toml", "port = 80\nx = 1\n"}},
       {{"a.toml", "name = \"a\"\nport = 8080\n"},
        {"b.toml", "port = 8080\n"},
        {"c.toml", "port = 8080\nx = 1\n"}},
       " a.toml | +1 -1\n b.toml | +1 -1\n c.toml | +1 -1\n 3 file(s) changed\n"
       "repeated replacements:\n 3 files:\n   -port = 80\n   +port = 8080\n"},
      {"trailing blanks and line ends do not split a group",
       {{"a.toml", "port = 80  \n"}, {"b.toml", "port = 80"}},
       {{"a.toml", "port = 8080\n"}, {"b.toml", "port = 8080\t\n"}},
       " a.toml | +1 -1\n b.toml | +1 -1\n 2 file(s) changed\n"
       "repeated replacements:\n 2 files:\n   -port = 80\n   +port = 8080\n"},
      {"a replacement made in one file only is not shown",
       {{"a.toml", "port = 80\n"}, {"b.toml", "port = 81\n"}},
       {{"a.toml", "port = 8080\n"}, {"b.toml", "port = 8081\n"}},
       " a.toml | +1 -1\n b.toml | +1 -1\n 2 file(s) changed\n"},
      {"groups in key order, removed lines first",
       {{"a.toml", "b\n"}, {"b.toml", "b\n"}, {"c.toml", "a\n"}, {"d.toml", "a\n"},
        {"e.toml", "a\n"}},
       {{"a.toml", "z\n"}, {"b.toml", "z\n"}, {"c.toml", "y\n"}, {"d.toml", "y\n"},
        {"e.toml", std::nullopt}},
       " a.toml | +1 -1\n b.toml | +1 -1\n c.toml | +1 -1\n d.toml | +1 -1\n"
       " e.toml | +0 -1 (deleted)\n 5 file(s) changed\n"
       "repeated replacements:\n 2 files:\n   -a\n   +y\n 2 files:\n   -b\n   +z\n"},
      {"two added files with the same content share a group",
       {},
       {{"x.toml", "k = 1\n"}, {"y.toml", "k = 1\n"}},
       " x.toml | +1 -0 (added)\n y.toml | +1 -0 (added)\n 2 file(s) changed\n"
       "repeated replacements:\n 2 files:\n   +k = 1\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_overlay_diff(c.base, c.overlay), c.text) << c.name;
}

}  // namespace
}  // namespace wick
