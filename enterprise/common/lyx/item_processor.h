// The enumeration callback of every collection of the object model.
#pragma once

namespace Lyx {

// Gets every item of an enumeration in the collection's order; returning true stops it. A
// processor that finds what it looks for returns true and keeps the outcome in its own fields.
// `T` is the item type, for example `const View::Unit` or `Construction::Property`.
template <typename T>
class ItemProcessor {
 public:
  ItemProcessor() = default;
  ItemProcessor(const ItemProcessor&) = delete;
  ItemProcessor& operator=(const ItemProcessor&) = delete;
  virtual ~ItemProcessor() = default;

  // One item, borrowed for the call. True stops the enumeration.
  virtual bool Process(T& item) = 0;
};

}  // namespace Lyx
