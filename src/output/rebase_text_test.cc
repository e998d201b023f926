/*
 * Checks which paths a rebase rewrites, removes or leaves alone, and the exact texts it writes.
 * Each test builds a base, a working and a revision tree, passes them with predictable services to
 * rebase_working_tree, and compares both the change map and the conflict list. Because the merge
 * service spells its arguments into its result, an expected text also proves which inputs and
 * labels reached it. The tests go from one path on its own to whole trees, where the order of
 * paths matters too.
 */
#include "output/rebase_text.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

using Changes = std::map<std::string, std::optional<std::string>>;
using Side = std::optional<std::string>;

// Stand-ins for the working copy's services. The merge names its inputs and
// labels in its text and reports a conflict when the revision side says
// "clash"; a working text counts as the base when it is the base itself or
// the base with a "# fmt" comment line in front (a formatting-only edit).
RebaseServices stand_in_services() {
  RebaseServices services;
  services.merge_three_way = [](std::string_view b, std::string_view w, std::string_view t,
                                std::string_view w_label, std::string_view t_label) {
    MergedText merged;
    merged.text = "merge(" + std::string(b) + "|" + std::string(w) + "|" + std::string(t) + "|" +
                  std::string(w_label) + "|" + std::string(t_label) + ")";
    // Two hunks rather than one: the conflict list must still name the path just once, since it
    // holds paths and not hunks.
    merged.conflicts = t.find("clash") != std::string_view::npos ? 2 : 0;
    return merged;
  };
  services.same_spec_content = [](std::string_view, std::string_view w, std::string_view b) {
    // With base "b\n", the working text "# fmt\nb\n" counts as unchanged, so a revision of "t\n"
    // replaces it without a merge.
    return w == b || w == "# fmt\n" + std::string(b);
  };
  return services;
}

// An absent side gives an empty tree, while an empty string gives a tree whose file exists with no
// content. The case edited locally to nothing depends on that difference.
SpecTree tree_of(const Side& content) {
  SpecTree tree;
  if (content) tree["p.toml"] = *content;
  return tree;
}

TEST(RebaseWorkingTree, DecidesEachPathByTheFirstFittingRow) {
  // The sides are base, working and revision, where {} means the file is absent there. Empty
  // `changes` means the working tree keeps what it has, whereas a nullopt inside the map asks for
  // the file's removal.
  struct Case {
    const char* name;
    Side b, w, t;
    Changes changes;
    bool conflict;
  };
  // The first two conflict blocks fix how line ends are treated: the revision text "t" gains a
  // line feed so that the end marker starts on its own line, while "w\n" gets no second one. An
  // absent side is written as "# (deleted)", so it can't be confused with an empty file.
  const Case cases[] = {
      {"added upstream only", {}, {}, "t\n", {{"p.toml", "t\n"}}, false},
      {"added locally only", {}, "w\n", {}, {}, false},
      {"added on both sides alike", {}, "w\n", "w\n", {}, false},
      {"added on both sides differently: merged against an empty base", {}, "w\n", "t\n",
       {{"p.toml", "merge(|w\n|t\n|working copy|r7)"}}, false},
      {"gone everywhere but the base", "b\n", {}, {}, {}, false},
      {"deleted locally, unchanged upstream", "b\n", {}, "b\n", {}, false},
      {"deleted locally, changed upstream", "b\n", {}, "t",
       {{"p.toml", "<<<<<<< working copy\n# (deleted)\n=======\nt\n>>>>>>> r7\n"}}, true},
      {"untouched locally, deleted upstream", "b\n", "b\n", {}, {{"p.toml", std::nullopt}}, false},
      {"reformatted locally, deleted upstream", "b\n", "# fmt\nb\n", {},
       {{"p.toml", std::nullopt}}, false},
      {"untouched locally, changed upstream", "b\n", "b\n", "t\n", {{"p.toml", "t\n"}}, false},
      {"reformatted locally, changed upstream: the revision wins", "b\n", "# fmt\nb\n", "t\n",
       {{"p.toml", "t\n"}}, false},
      {"untouched locally, unchanged upstream", "b\n", "b\n", "b\n", {}, false},
      {"reformatted locally to the revision's bytes", "b\n", "# fmt\nb\n", "# fmt\nb\n", {},
       false},
      {"edited locally, deleted upstream", "b\n", "w\n", {},
       {{"p.toml", "<<<<<<< working copy\nw\n=======\n# (deleted)\n>>>>>>> r7\n"}}, true},
      {"edited locally to nothing, deleted upstream", "b\n", "", {},
       {{"p.toml", "<<<<<<< working copy\n\n=======\n# (deleted)\n>>>>>>> r7\n"}}, true},
      {"edited locally, unchanged upstream", "b\n", "w\n", "b\n", {}, false},
      {"edited alike on both sides", "b\n", "w\n", "w\n", {}, false},
      {"edited differently on both sides", "b\n", "w\n", "t\n",
       {{"p.toml", "merge(b\n|w\n|t\n|working copy|r7)"}}, false},
      {"merge with conflicting hunks", "b\n", "w\n", "clash\n",
       {{"p.toml", "merge(b\n|w\n|clash\n|working copy|r7)"}}, true},
  };
  const RebaseServices services = stand_in_services();
  for (const Case& c : cases) {
    // Revision number 7 is where the label "r7" in the expected texts comes from.
    const RebaseOutcome out = rebase_working_tree(tree_of(c.b), tree_of(c.w), tree_of(c.t), 7, services);
    EXPECT_EQ(out.changes, c.changes) << c.name;
    EXPECT_EQ(out.conflicts, c.conflict ? std::vector<std::string>{"p.toml"} : std::vector<std::string>{})
        << c.name;
  }
}

// Both sides differ from the base and from each other, so the merge does run, but its result "w\n"
// is already in the working tree. Reporting it would cause a needless write.
TEST(RebaseWorkingTree, MergedTextEqualToTheWorkingFileIsNoChange) {
  RebaseServices services = stand_in_services();
  services.merge_three_way = [](std::string_view, std::string_view w, std::string_view,
                                std::string_view, std::string_view) {
    return MergedText{std::string(w), 0};
  };
  const RebaseOutcome out = rebase_working_tree({{"p.toml", "b\n"}}, {{"p.toml", "w\n"}},
                                                {{"p.toml", "t\n"}}, 3, services);
  EXPECT_TRUE(out.changes.empty());
  EXPECT_TRUE(out.conflicts.empty());
}

// One path for each of four outcomes: a.toml is edited locally and gone upstream, b.toml is new
// upstream, c.toml is untouched locally and takes the revision, and d.toml goes through the merge
// and clashes. Only a.toml and d.toml are conflicts, listed in path order.
TEST(RebaseWorkingTree, WholeTreesInPathOrder) {
  const SpecTree base{{"a.toml", "a\n"}, {"c.toml", "c\n"}, {"d.toml", "d\n"}};
  const SpecTree working{{"a.toml", "a local\n"}, {"c.toml", "c\n"}, {"d.toml", "d local\n"}};
  const SpecTree revision{{"b.toml", "b\n"}, {"c.toml", "c new\n"}, {"d.toml", "d clash\n"}};
  const RebaseOutcome out = rebase_working_tree(base, working, revision, 12, stand_in_services());
  EXPECT_EQ(out.changes,
            (Changes{{"a.toml", "<<<<<<< working copy\na local\n=======\n# (deleted)\n>>>>>>> r12\n"},
                     {"b.toml", "b\n"},
                     {"c.toml", "c new\n"},
                     {"d.toml", "merge(d\n|d local\n|d clash\n|working copy|r12)"}}));
  EXPECT_EQ(out.conflicts, (std::vector<std::string>{"a.toml", "d.toml"}));
}

}  // namespace
}  // namespace wick
