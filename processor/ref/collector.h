// The collector: a list of objects released together when the module is unloaded.
//
//   auto* member = new MyMember;   // derived from Processor::CollectorMember
//   member->AddRef();
//   Processor::Collector::Join(member);  // the list keeps it until the collection
#pragma once
#include "processor/ref/ref_object.h"
#include "processor/ref/reference_record.h"

namespace Processor {

// An object the collector can hold: holder records linking it to its neighbours in the list.
// Each link holds one count of the neighbour it names.
class CollectorMember : public RefObject {
 public:
  CollectorMember() noexcept = default;
  ~CollectorMember() override;

 private:
  friend struct CollectorAccess;

  Holder previous_;
  Holder next_;
  ReferenceRecord* previous_link_ = nullptr;
  ReferenceRecord* next_link_ = nullptr;
};

namespace Collector {

// Puts `member` at the head of the list and takes over one count of it. The first call makes
// the list's root and registers the collector's exit handler, which collects. Once the
// collection ran, the count is released at once and false comes back. Any thread.
bool Join(CollectorMember* member);

// Unlinks and releases every member, head first; later collections do nothing. The list is
// taken from the root under the collector's lock, and the members are released outside it.
void Collect();

// True once the list's root exists.
bool IsStarted();

}  // namespace Collector
}  // namespace Processor
