#include "enterprise/common/zud/object_processor.h"

#include <utility>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/asynchronizer.h"
#include "enterprise/common/async/work_description.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/zud/async_report.h"
#include "enterprise/common/zud/view_options.h"

namespace Zud::ObjectProcessingImpl {
namespace {

constexpr char kLocationFile[] = "enterprise/common/zud/object_processor";
constexpr uint64_t kFileConstant = Common::Detail::SourceFileConstant(kLocationFile);
constexpr uint32_t kDescribeLine = 55;

}  // namespace

ObjectProcessingJob::ObjectProcessingJob(Core::EntryPoint entry, ViewSpec view, ObjectProcessor& processor,
                                         PostOffice& post_office, const Lyx::Construction::UnitFactory& factory)
    : entry_(std::move(entry)),
      view_(std::move(view)),
      processor_(&processor),
      post_office_(&post_office),
      factory_(&factory),
      finish_read_(this, &ObjectProcessingJob::FinishRead) {}

Async::WorkDescription ObjectProcessingJob::Describe() const {
  const char16_t* text = Common::LookupLocalizedText(Common::Texts::kZudObjectProcessing);
  return Async::MakeWorkDescription(text != nullptr ? Common::String(text) : Common::String(),
                                    Common::ErrorLocation{kFileConstant + kDescribeLine, kLocationFile, "Describe",
                                                          kDescribeLine});
}

void ObjectProcessingJob::Start(const std::shared_ptr<ObjectProcessingJob>& self, Async::ActionHandler& handler) {
  step_control_->Setup(&handler, nullptr, self.get());
  auto read = [this](Async::ActionHandler& read_handler) { return ReadObjects(read_handler); };
  Async::ActionRefAdaptor<decltype(read)> first(read);
  step_control_->PerformStep(first, &finish_read_);
}

std::shared_ptr<Async::Job> ObjectProcessingJob::ReadObjects(Async::ActionHandler& handler) {
  // The first step, run once: the report takes the entry point over.
  std::unique_ptr<Async::ActionReader> report = std::make_unique<AsyncReport>(
      std::move(entry_), view_, static_cast<AsyncReportReader&>(*this), *post_office_, *factory_);
  return Async::StartSequenceAsynchronizer(report, handler);
}

std::shared_ptr<Async::Job> ObjectProcessingJob::ReadObject(std::shared_ptr<const Lyx::View::Unit> object,
                                                            Async::ActionHandler& handler) {
  nothing_found_ = false;
  return processor_->Process(*object, handler);
}

Common::Error ObjectProcessingJob::FinishRead() {
  if (!nothing_found_) return Common::Success;
  auto none = [processor = processor_](Async::ActionHandler& none_handler) {
    return processor->ProcessNone(none_handler);
  };
  Async::ActionRefAdaptor<decltype(none)> last(none);
  step_control_->PerformStep(last, nullptr);
  return Common::Success;
}

ViewSpec MakeKeyView(const Lyx::View::Unit& key, const Lyx::Construction::UnitFactory& factory) {
  return ViewSpec(std::shared_ptr<const Lyx::View::Unit>(MakeKeyPattern(key, factory)), nullptr);
}

std::shared_ptr<Async::Job> ProcessObjects(const Core::EntryPoint& entry, const Lyx::View::Unit& key,
                                           PostOffice& post_office, ObjectProcessor& processor,
                                           const Lyx::Construction::UnitFactory& factory,
                                           Async::ActionHandler& handler) {
  auto job = std::make_shared<ObjectProcessingJob>(entry, MakeKeyView(key, factory), processor, post_office, factory);
  job->Start(job, handler);
  return job;
}

}  // namespace Zud::ObjectProcessingImpl
