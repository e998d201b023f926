// Where the elements of an array that is read as it streams in go, so that
// what a command prints of each element is made without the whole array
// held as JSON values. The array may come in parts (the pages of a paged
// listing, for one), each of which may be read a second time from its start.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "core/json_fwd.h"

namespace wick {

// Where the reading of an element for a few of its members hands those
// members.
class StreamedItemFields {
 public:
  virtual ~StreamedItemFields() = default;
  // An item begins. An item that is no object has no members.
  virtual void begin_item() = 0;
  // The index of the member `key` among those wanted, or -1.
  virtual int wanted(std::string_view key) const = 0;
  // The value of wanted member `index`: a string's text, or a value of
  // another type. A repeated member comes again: its last value counts.
  virtual void string_member(int index, std::string_view text) = 0;
  virtual void value_member(int index, Json&& value) = 0;
  // A wanted member that is an object of strings in ascending order of
  // their keys, none repeated (as servers send labels): its members, views
  // into the text being read.
  virtual void string_pairs_member(int index, std::span<const std::pair<std::string_view, std::string_view>> pairs) = 0;
  // The item ended.
  virtual void end_item() = 0;
};

class StreamedItems {
 public:
  virtual ~StreamedItems() = default;
  // A part begins; its items follow.
  virtual void begin_page() = 0;
  // One element of the part's array, in order.
  virtual void add(Json&& item) = 0;
  // Forgets what `add` received since the part began: the part is read
  // again another way, and its items come again from the first.
  virtual void restart_page() = 0;
  // Where the items that read_streamed_object_quickly reads go as their
  // wanted members (core/json_reader.h), instead of whole to `add`; null
  // for whole items. A part that reader gives up on comes whole to `add`
  // after restart_page.
  virtual StreamedItemFields* item_fields() { return nullptr; }
};

}  // namespace wick
