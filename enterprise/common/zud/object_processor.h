// The job that hands each stored object of one key to a processor, one after another, or asks
// the processor for its none-found work when no object has the key.
//
//   std::shared_ptr<Async::Job> job = Zud::ObjectProcessingImpl::ProcessObjects(
//       CORE_ENTRY_POINT(), key, post_office, processor, factory, handler);
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/method_composition.h"
#include "enterprise/common/async/method_step_handler.h"
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/async_report_reader.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/view_spec.h"

namespace Zud {

class PostOffice;

// What is done with the stored objects of one key.
class ObjectProcessor : private ::Lyx::Detail::NonCopyable {
 public:
  virtual ~ObjectProcessor() = default;
  // Works on one stored object; `handler` gets the result once. Empty when done at once.
  virtual std::shared_ptr<Async::Job> Process(const Lyx::View::Unit& object, Async::ActionHandler& handler) = 0;
  // Runs when no object has the key.
  virtual std::shared_ptr<Async::Job> ProcessNone(Async::ActionHandler& handler) = 0;
};

namespace ObjectProcessingImpl {

// Two steps: the report of the key's objects, each handed to the processor in turn, then,
// when none came, the processor's none-found work. The post office, the processor and the
// factory are borrowed and must outlive the job; the caller holds the job until its handler
// has been called.
class ObjectProcessingJob final : public Async::JobComposition<ObjectProcessingJob>, private AsyncReportReader {
 public:
  ObjectProcessingJob(Core::EntryPoint entry, ViewSpec view, ObjectProcessor& processor,
                      PostOffice& post_office, const Lyx::Construction::UnitFactory& factory);

  // The localized text of object processing, at "Describe" line 55 of the processor's file.
  Async::WorkDescription Describe() const override;
  // Runs the read for `handler` (borrowed until called), possibly to the end before returning.
  void Start(const std::shared_ptr<ObjectProcessingJob>& self, Async::ActionHandler& handler);

 private:
  std::shared_ptr<Async::Job> ReadObject(std::shared_ptr<const Lyx::View::Unit> object,
                                         Async::ActionHandler& handler) override;
  std::shared_ptr<Async::Job> ReadObjects(Async::ActionHandler& handler);
  Common::Error FinishRead();

  Core::EntryPoint entry_;
  ViewSpec view_;
  ObjectProcessor* processor_;
  PostOffice* post_office_;
  const Lyx::Construction::UnitFactory* factory_;
  bool nothing_found_ = true;
  Async::Detail::ObjectMethodHandler<ObjectProcessingJob> finish_read_;
};

// The view of the stored objects of `key`: its key pattern (a copy marked "PrimaryKey" and
// "ObjectID"), no options.
ViewSpec MakeKeyView(const Lyx::View::Unit& key, const Lyx::Construction::UnitFactory& factory);

// Starts the job over MakeKeyView of `key`. What making the pattern throws leaves this call,
// nothing started.
std::shared_ptr<Async::Job> ProcessObjects(const Core::EntryPoint& entry, const Lyx::View::Unit& key,
                                           PostOffice& post_office, ObjectProcessor& processor,
                                           const Lyx::Construction::UnitFactory& factory,
                                           Async::ActionHandler& handler);

}  // namespace ObjectProcessingImpl
}  // namespace Zud
