/*
 * Works out what moving a working tree to another revision changes, without touching the disk. The
 * paths of all three trees are gathered into one sorted set, and each is looked up in every tree,
 * a null pointer standing for an absent file. One object decides path after path and collects the
 * outcome, so conflicts come out in path order.
 */
#include "workcopy/rebase.h"

#include <set>
#include <string_view>

#include "workcopy/merge_three_way.h"
#include "workcopy/overlay.h"

namespace wick {
namespace {

constexpr std::string_view kWorkingLabel = "working copy";
constexpr std::string_view kDeletedSide = "# (deleted)\n";

const std::string* find_file(const SpecTree& tree, const std::string& path) {
  auto it = tree.find(path);
  return it == tree.end() ? nullptr : &it->second;
}

// One side of a delete/change conflict: the content with a line end of its
// own, or the deleted marker line.
std::string conflict_side(const std::string* content) {
  // The marker that follows must start a line: "t" becomes "t\n", and an empty file becomes one
  // blank line.
  if (!content) return std::string(kDeletedSide);
  std::string side = *content;
  if (side.empty() || side.back() != '\n') side += '\n';
  return side;
}

class Rebase {
 public:
  explicit Rebase(std::int64_t revision_number) : revision_label_("r" + std::to_string(revision_number)) {}

  void decide(const std::string& path, const std::string* b, const std::string* w, const std::string* t) {
    if (!b) {
      if (!w) {
        if (t) write(path, *t);
      } else if (t && *t != *w) {
        // With no common ancestor, the two added files are merged against an empty base.
        merge(path, "", *w, *t);
      }
      return;
    }
    if (!w) {
      // A local deletion stands if the revision also lacks the file or left it as in the base.
      if (t && *t != *b) delete_change_conflict(path, w, t);
      return;
    }
    if (same_spec_content(path, *w, *b)) {
      if (!t) {
        // nullopt asks for removal, unlike an empty string, which would write an empty file.
        outcome_.changes[path] = std::nullopt;
      } else if (*w != *t) {
        write(path, *t);
      }
      return;
    }
    if (!t) {
      // The local edit meets an upstream deletion, so neither is dropped silently.
      delete_change_conflict(path, w, t);
    } else if (*t != *b && *t != *w) {
      merge(path, *b, *w, *t);
    }
  }

  RebaseOutcome take() { return std::move(outcome_); }

 private:
  void write(const std::string& path, const std::string& content) { outcome_.changes[path] = content; }

  void merge(const std::string& path, std::string_view b, const std::string& w, const std::string& t) {
    MergeOutcome merged = merge_three_way(b, w, t, kWorkingLabel, revision_label_);
    if (merged.conflicts > 0) outcome_.conflicts.push_back(path);
    // A merge that gives back the working text needs no write.
    if (merged.text != w) outcome_.changes[path] = std::move(merged.text);
  }

  void delete_change_conflict(const std::string& path, const std::string* w, const std::string* t) {
    outcome_.changes[path] = "<<<<<<< " + std::string(kWorkingLabel) + "\n" + conflict_side(w) + "=======\n" +
                             conflict_side(t) + ">>>>>>> " + revision_label_ + "\n";
    outcome_.conflicts.push_back(path);
  }

  std::string revision_label_;
  RebaseOutcome outcome_;
};

}  // namespace

RebaseOutcome rebase_working_tree(const SpecTree& base, const SpecTree& working, const SpecTree& revision,
                                  std::int64_t revision_number) {
  std::set<std::string> paths;
  for (const SpecTree* tree : {&base, &working, &revision}) {
    for (const auto& [path, content] : *tree) paths.insert(path);
  }
  Rebase rebase(revision_number);
  for (const std::string& path : paths) {
    rebase.decide(path, find_file(base, path), find_file(working, path), find_file(revision, path));
  }
  return rebase.take();
}

}  // namespace wick
