// The agent configuration in the data-management store.
#include "enterprise/msp/agent/configuration_storage_client.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/time/datetime.h"
#include "core/common/time/time_format.h"
#include "enterprise/common/configuration/option_records.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/runtime/bus_activity_client.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/service_holder.h"
#include "enterprise/common/zud/synchronous_data_store.h"
#include "enterprise/common/zud/view_spec.h"
#include "enterprise/managers/access/client/class_filter_pattern.h"
#include "enterprise/msp/agent/configuration_provider.h"
#include "platform/message_processor.h"
#include "platform/post_office.h"

namespace Msp::Agent {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x4D078FDBEB6B4497ull;
constexpr const char kSource[] = "enterprise/msp/agent/configuration_storage_client";

const Common::Guid kStoreConfigurationCommandId = [] {
  Common::Guid id;
  id.Parse("4D078FDB-EB6B-4497-A412-4411087DB605");
  return id;
}();

// Collects deep copies of the reported objects as configurations, in delivery order.
class ConfigurationsReader final : public Zud::ReportReader {
 public:
  ConfigurationsReader(const Lyx::Construction::UnitFactory& factory, std::vector<Dto::Configuration>& target)
      : factory_(&factory), target_(&target) {}

  void ReadObject(const Lyx::View::Unit& object) override {
    target_->emplace_back(Lyx::PlainObjectData(object, *factory_));
  }

 private:
  const Lyx::Construction::UnitFactory* factory_;
  std::vector<Dto::Configuration>* target_;
};

// The current UTC time in the date-and-time form; empty when the clock cannot be read.
Common::String CurrentTimestamp() {
  const Common::DateTime now = Common::DateTime::NowUtc();
  Common::String text;
  if (!now.IsValid()) return text;
  std::unique_ptr<Common::TimeFormat> format = Common::CreateTimeFormat(0, 2);
  format->Format(now, text);
  return text;
}

}  // namespace

const Common::Guid& GetStoreConfigurationCommandId() { return kStoreConfigurationCommandId; }

ConfigurationStorage::ConfigurationStorage(const Runtime::ServiceHolder& services)
    : post_office_(&services.GetPostOffice()),
      message_processor_(&services.GetMessageProcessor()),
      factory_(Runtime::ServiceHolder::GetUnitFactory()) {}

void ConfigurationStorage::EnsureStoreEnabled() const {
  if (message_processor_ != nullptr) return;
  throw Common::Error(kStoreNotEnabledCode, Common::LookupLocalizedText(Common::Texts::kMspAgentStoreNotEnabled),
                      Common::ErrorLocation{kFileConstant + 74, kSource, "EnsureStoreEnabled", 74});
}

Dto::Configuration ConfigurationStorage::GetConfiguration() {
  const Zud::ServiceHolder holder(post_office_, factory_);
  const Lyx::Construction::UnitFactory& factory = Zud::GetObjectsFactory(holder);
  ::Configuration::Filter filter(factory);
  filter.WriteIncludeClasses({Dto::Configuration::TypeName()});
  const Zud::ViewSpec view{MakeClassFilterPattern(filter), nullptr};
  std::vector<Dto::Configuration> found;
  ConfigurationsReader reader(factory, found);
  Zud::Report(holder, Core::EntryPoint(kFileConstant + 127, kSource, 127), view, reader);
  if (!found.empty()) return found.front();
  return GetDefaultConfiguration();
}

Dto::Configuration ConfigurationStorage::GetDefaultConfiguration() {
  const Zud::ServiceHolder holder(post_office_, factory_);
  const Configuration::Provider provider(Zud::GetObjectsFactory(holder));
  const ::Configuration::Option option = provider.CreateDefaultOption();
  const Dto::Configuration model;
  if (option.HasBranch() && Lyx::Util::TraitsIncluded(*model.DefaultValue(), option.Branch())) {
    return Dto::Configuration(option.GetData());
  }
  throw Lyx::MakeBadCastError("Configuration::Option", "Msp::Agent::Dto::Configuration");
}

void ConfigurationStorage::SetConfiguration(Dto::Configuration& configuration) {
  EnsureStoreEnabled();
  configuration.SetTimestamp(CurrentTimestamp());

  const Zud::ServiceHolder holder(post_office_, factory_);
  const Lyx::Construction::UnitFactory& factory = Zud::GetObjectsFactory(holder);
  ::Configuration::OptionSet options(factory);
  options.WriteValues({::Configuration::Option(configuration.GetData())});

  Vum::CommandActivityRequest request;
  Common::Guid message_id;
  static_cast<void>(message_id.Generate(Common::GuidKind::kRandom));
  request.MessageId = Common::MakeU16String(message_id.ToString().c_str());
  request.CommandId = kStoreConfigurationCommandId;
  request.Argument = options.ShareBranch();

  Common::Guid activity_id;
  const Common::Error started = message_processor_->StartActivity(Vum::CommandActivityRequest(request), activity_id);
  if (started.IsFailure()) throw started;

  Runtime::BusActivityClient client(activity_id, Runtime::BusServices(message_processor_, post_office_), &factory);
  static_cast<void>(client.GetResult());
}

}  // namespace Msp::Agent
