// The progress records of activities.
#include "enterprise/common/vum/history/activity_progress.h"

#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"

namespace Vum::History::Plain {
namespace {

using Lyx::FieldDefault;
using Lyx::FieldDescription;
using Lyx::FieldTrait;

const Common::String kActivityProgressName = Lyx::MakeTypeName("Vum::History::Plain::ActivityProgress");
const Lyx::RecordDescription kActivityProgressDescription = Lyx::DescribeRecord(kActivityProgressName);
constinit Lyx::Util::StaticInstance kActivityProgressDefault(&Lyx::CreateRecordDefault<ActivityProgress>);

const Common::String kCoreProgressName = Lyx::MakeTypeName("Vum::History::Plain::CoreProgress");
const Common::String kCoreProgressType = Lyx::MakeTypeName("Core::Progress");
const Lyx::StaticName kTotal("Total");
const Lyx::StaticName kCurrent("Current");
const Lyx::StaticName kMessage("Message");
const Lyx::StaticName kApplicationData("ApplicationData");
const Lyx::StaticName kTimestamp("Timestamp");
const FieldDescription kCoreProgressFields[] = {
    {&kTotal, FieldDefault::kDWord},     {&kCurrent, FieldDefault::kDWord},    {&kMessage, FieldDefault::kString},
    {&kApplicationData, FieldDefault::kBlob}, {&kTimestamp, FieldDefault::kSQWord},
};
const Lyx::RecordDescription kCoreProgressDescription =
    Lyx::DescribeRecord(kCoreProgressName, kCoreProgressFields, &kCoreProgressType);
constinit Lyx::Util::StaticInstance kCoreProgressDefault(&Lyx::CreateRecordDefault<CoreProgress>);

const Common::String kInfiniteProgressName = Lyx::MakeTypeName("Vum::History::Plain::InfiniteProgress");
const Lyx::RecordDescription kInfiniteProgressDescription = Lyx::DescribeRecord(kInfiniteProgressName);
constinit Lyx::Util::StaticInstance kInfiniteProgressDefault(&Lyx::CreateRecordDefault<InfiniteProgress>);

const Common::String kExtendedProgressName = Lyx::MakeTypeName("Vum::History::Plain::ExtendedActivityProgress");
const Lyx::StaticName kItemName("ItemName");
const Lyx::StaticName kTotalItems("TotalItems");
const Lyx::StaticName kItemsProcessed("ItemsProcessed");
const Lyx::StaticName kItemsDeleted("ItemsDeleted");
const Lyx::StaticName kBytesProcessed("BytesProcessed");
const Lyx::StaticName kBytesSaved("BytesSaved");
const Lyx::StaticName kBytesDeduped("BytesDeduped");
const Lyx::StaticName kProgressSpeed("ProgressSpeed");
const Lyx::StaticName kEstimatedTime("EstimatedTime");
const Lyx::StaticName kElapsedTime("ElapsedTime");
const Lyx::StaticName kAdditionalContext("AdditionalContext");
// One "Measure" = "byte" pair per byte counter.
const Lyx::StaticName kProcessedMeasure("Measure");
const Common::String kProcessedByte = Lyx::MakeTypeName("byte");
const Lyx::StaticName kSavedMeasure("Measure");
const Common::String kSavedByte = Lyx::MakeTypeName("byte");
const Lyx::StaticName kDedupedMeasure("Measure");
const Common::String kDedupedByte = Lyx::MakeTypeName("byte");
const FieldTrait kProcessedTraits[] = {{&kProcessedMeasure, &kProcessedByte}};
const FieldTrait kSavedTraits[] = {{&kSavedMeasure, &kSavedByte}};
const FieldTrait kDedupedTraits[] = {{&kDedupedMeasure, &kDedupedByte}};
const FieldDescription kExtendedProgressFields[] = {
    {&kItemName, FieldDefault::kString},
    {&kTotalItems, FieldDefault::kDWord},
    {&kItemsProcessed, FieldDefault::kDWord},
    {&kItemsDeleted, FieldDefault::kDWord},
    {&kBytesProcessed, FieldDefault::kQWord, kProcessedTraits, 1},
    {&kBytesSaved, FieldDefault::kQWord, kSavedTraits, 1},
    {&kBytesDeduped, FieldDefault::kQWord, kDedupedTraits, 1},
    {&kProgressSpeed, FieldDefault::kDouble},
    {&kEstimatedTime, FieldDefault::kSQWord},
    {&kElapsedTime, FieldDefault::kSQWord},
    {&kAdditionalContext, FieldDefault::kArray},
};
const Lyx::RecordDescription kExtendedProgressDescription =
    Lyx::DescribeRecord(kExtendedProgressName, kExtendedProgressFields);
constinit Lyx::Util::StaticInstance kExtendedProgressDefault(&Lyx::CreateRecordDefault<ExtendedActivityProgress>);

const bool kRegistered = [] {
  Lyx::RegisterType(kActivityProgressName, &ActivityProgress::BuildSchema);
  Lyx::RegisterType(kCoreProgressName, &CoreProgress::BuildSchema);
  Lyx::RegisterType(kInfiniteProgressName, &InfiniteProgress::BuildSchema);
  Lyx::RegisterType(kExtendedProgressName, &ExtendedActivityProgress::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(ActivityProgress, kActivityProgressDescription, kActivityProgressDefault)
LYX_DECLARED_RECORD_STATICS(CoreProgress, kCoreProgressDescription, kCoreProgressDefault)
LYX_DECLARED_RECORD_STATICS(InfiniteProgress, kInfiniteProgressDescription, kInfiniteProgressDefault)
LYX_DECLARED_RECORD_STATICS(ExtendedActivityProgress, kExtendedProgressDescription, kExtendedProgressDefault)

const Common::String& ActivityProgress::ClassId() { return kActivityProgressName; }
const Common::String& InfiniteProgress::ClassId() { return kInfiniteProgressName; }

}  // namespace Vum::History::Plain
