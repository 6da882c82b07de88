// An iterator over the properties of a composite; copies share one position.
//
//   for (auto it = composite.GetIterator(); it.IsValid(); it.Next()) Use(it.Current());
#pragma once
#include <memory>
#include <utility>

namespace Lyx {

// `P` is `const View::Property` or `Construction::Property`. The iterator reads the
// composite's live properties by position, so it must not outlive the composite.
template <typename P>
class PropertyIterator {
 public:
  // The position and the three operations, made by the composite.
  class State {
   public:
    virtual ~State() = default;
    // The property at the position; only while IsValid().
    virtual P& Current() = 0;
    // Moves one on while the position is below the number of properties.
    virtual void Next() = 0;
    virtual bool IsValid() const = 0;
  };

  explicit PropertyIterator(std::shared_ptr<State> state) : state_(std::move(state)) {}

  P& Current() const { return state_->Current(); }
  void Next() const { state_->Next(); }
  bool IsValid() const { return state_->IsValid(); }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Lyx
