// Counted test objects of the processor runtime that record their last releases and deaths.
#pragma once
#include <atomic>

#include "processor/ref/browser.h"
#include "processor/ref/collector.h"
#include "processor/ref/iface_container.h"
#include "processor/ref/ref_object.h"
#include "processor/ref/text_interface.h"

namespace ProcessorTest {

struct Tally {
  std::atomic<int> hooks{0};
  std::atomic<int> deaths{0};
};

// Counts its hook calls and destructor runs in `tally`, which must outlive it.
template <typename Base>
class Tallied : public Base {
 public:
  explicit Tallied(Tally& tally) : tally_(tally) {}
  ~Tallied() override { tally_.deaths.fetch_add(1); }
  void OnLastRelease() override {
    tally_.hooks.fetch_add(1);
    Base::OnLastRelease();
  }

 private:
  Tally& tally_;
};

using TalliedObject = Tallied<Processor::RefObject>;
using TalliedMember = Tallied<Processor::CollectorMember>;

class TestText final : public Tallied<Processor::TextInterface> {
 public:
  using Tallied::Tallied;
};

class TestContainer final : public Tallied<Processor::IfaceContainer> {
 public:
  using Tallied::Tallied;
  Processor::InterfaceRef GetContained(Processor::InterfaceId) override { return Processor::kNullInterfaceRef; }
};

class TestBrowser final : public Tallied<Processor::Browser> {
 public:
  using Tallied::Tallied;
  Processor::InterfaceRef GetContained(Processor::InterfaceId) override { return Processor::kNullInterfaceRef; }
};

}  // namespace ProcessorTest
