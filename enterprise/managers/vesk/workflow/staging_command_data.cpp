// The argument and result of the staging command.
#include "enterprise/managers/vesk/workflow/staging_command_data.h"

#include <memory>
#include <utility>

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/serialize/container_aware_serializer.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/scopes.h"
#include "enterprise/serialize/unit_constants.h"

namespace Staging {
namespace {

using Lyx::DataField;
using Lyx::MakeDataField;

const Serialization::UnitConstants kUnitConstants;

const Common::String kRequestTag = Lyx::MakeTypeName("Staging::Request");
const Lyx::StaticName kRunTypeName("RunType");
const Lyx::StaticName kBackupPlanName("BackupPlan");
const Lyx::StaticName kStageIndexName("StageIndex");
const Lyx::StaticName kBackupSetName("BackupSet");
constinit const DataField<StagingRunType> kRunType = MakeDataField<StagingRunType>(kRunTypeName);
constinit const DataField<Vesk::Dto::BackupPlan> kBackupPlan = MakeDataField<Vesk::Dto::BackupPlan>(kBackupPlanName);
const Lyx::FieldDescription kRequestFields[] = {
    kRunType,
    kBackupPlan,
    {&kStageIndexName, Lyx::FieldDefault::kDWord},
    {&kBackupSetName, Lyx::FieldDefault::kDWord},
};
const Lyx::RecordDescription kRequestDescription = Lyx::DescribeRecord(kRequestTag, kRequestFields);
constinit Lyx::Util::StaticInstance kRequestDefault(&Lyx::CreateRecordDefault<Request>);

const Common::String kResponseTag = Lyx::MakeTypeName("Staging::Response");
const Lyx::StaticName kStageResponsesName("StageResponses");
const Lyx::FieldDescription kResponseFields[] = {{&kStageResponsesName, Lyx::FieldDefault::kArray}};
const Lyx::RecordDescription kResponseDescription = Lyx::DescribeRecord(kResponseTag, kResponseFields);
constinit Lyx::Util::StaticInstance kResponseDefault(&Lyx::CreateRecordDefault<Response>);

const bool kRegistered = [] {
  Lyx::RegisterType(kRequestTag, &Request::BuildSchema);
  Lyx::RegisterType(kResponseTag, &Response::BuildSchema);
  return true;
}();

// Reads one map's entries; the deserializer stands inside the map's "item".
void ReadResponse(Serialization::Deserializer& deserializer, const Serialization::Key& item, StageResponse& response) {
  using Serialization::DeserializationScope;
  using Serialization::Key;
  DeserializationScope map(deserializer, Key("map", false));
  response.clear();
  std::vector<uint32_t> numbers;
  while (deserializer.GetNextKey() == item) {
    DeserializationScope entry(deserializer, item);
    Common::String text;
    deserializer.Read(Key("first", false), text);
    numbers.clear();
    {
      DeserializationScope second(deserializer, Key("second", false));
      DeserializationScope set(deserializer, Key("set", false));
      while (deserializer.GetNextKey() == item) {
        unsigned int number = 0;
        deserializer.Read(item, number);
        numbers.push_back(number);
      }
    }
    // emplace keeps the entry read first.
    response.emplace(std::move(text), std::set<uint32_t>(numbers.begin(), numbers.end()));
  }
}

}  // namespace

void ReadStageResponses(const Lyx::View::Unit& unit, StageResponses& responses,
                        const Lyx::Construction::UnitFactory& factory) {
  using Serialization::DeserializationScope;
  using Serialization::Key;
  const std::unique_ptr<Serialization::Deserializer> deserializer =
      Lyx::Serialization::CreateDeserializer(&unit, 0, factory);
  DeserializationScope root(*deserializer, Key("Root", false));
  DeserializationScope list(*deserializer, Key("list", false));
  responses.clear();
  const Key item(Serialization::kItemKeyName, true);
  while (deserializer->GetNextKey() == item) {
    responses.emplace_back();
    DeserializationScope element(*deserializer, item);
    ReadResponse(*deserializer, item, responses.back());
  }
}

LYX_DECLARED_RECORD_STATICS(Request, kRequestDescription, kRequestDefault)
void Request::SetRunType(const StagingRunType& value) { Lyx::SetField(*this, kRunType, value); }
void Request::SetBackupPlan(const Vesk::Dto::BackupPlan& value) { Lyx::SetField(*this, kBackupPlan, value); }

LYX_DECLARED_RECORD_STATICS(Response, kResponseDescription, kResponseDefault)

StageResponses Response::GetStageResponses() const {
  Lyx::Construction::Unit& branch = Branch();
  Lyx::UnmarkNil(branch, kStageResponsesName);
  const Lyx::Construction::Property* property = Lyx::Util::FindProperty(branch, kStageResponsesName);
  if (property == nullptr) {
    Handler().PropertyNotFound(kStageResponsesName);
    return {};
  }
  StageResponses responses;
  try {
    ReadStageResponses(property->GetValue(), responses, Factory());
  } catch (const Common::Error& error) {
    Handler().PropertyProcessingError(kStageResponsesName, error);
    return {};
  }
  return responses;
}

bool Response::HasStageResponses() const { return Lyx::HasFieldValue(*this, kStageResponsesName); }

}  // namespace Staging
