// Hand-built unit trees of fresh activity history records.
#pragma once
#include <initializer_list>
#include <memory>
#include <utility>

#include "core/common/guid.h"
#include "enterprise/common/lyx/unit.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"

namespace HistoryTest {

using namespace SerializeTest;

inline UnitPtr Unset(UnitPtr unit) { return Flag(std::move(unit), "Nil"); }
inline UnitPtr Typed(UnitPtr unit, const char16_t* type) { return With(std::move(unit), "Is", Str(type)); }
inline UnitPtr Typed(UnitPtr unit, std::initializer_list<const char16_t*> types) {
  for (const char16_t* type : types) unit = Typed(std::move(unit), type);
  return unit;
}
inline UnitPtr NullGuid() { return Guid(Common::Guid()); }

inline UnitPtr DetailsTree() {
  return Typed(Composite({{"Specific", Unset(Str(u""))},
                          {"MessageID", Unset(Str(u""))},
                          {"CommandID", Unset(NullGuid())},
                          {"ProcessID", Unset(DWord(0))},
                          {"MachineName", Unset(Str(u""))}}),
               u"Vum::History::Plain::ActivityDetails");
}

inline UnitPtr BottleneckTree() {
  return Typed(Composite({{"SourcePercent", Unset(Word(0))},
                          {"EncodingPercent", Unset(Word(0))},
                          {"DestinationPercent", Unset(Word(0))},
                          {"SourceMs", Unset(QWord(0))},
                          {"EncodingMs", Unset(QWord(0))},
                          {"DestinationMs", Unset(QWord(0))}}),
               u"Vum::History::Plain::ActivityBottleneck");
}

inline UnitPtr Seconds(UnitPtr unit) { return With(std::move(unit), "Measure", Str(u"seconds")); }

// The 19 properties of a fresh activity; `extra` adds more.
inline UnitPtr ActivityTree(std::initializer_list<Member> extra = {}) {
  UnitPtr owner = With(
      Typed(Composite({{"HasAdminPrivileges", With(With(Nil(), "IsOptional", Str(u"optional_type")), "is_null", Bool(true))},
                       {"Name", Str(u"")},
                       {"ProfileID", NullGuid()},
                       {"UID", Str(u"")}}),
            u"Core::User"),
      "Version", QWord(3));
  UnitPtr origin = With(Typed(Composite({{"ParentProcess", NullGuid()}, {"ParentActivity", NullGuid()}}),
                              u"Vum::ActivityOrigin"),
                        "Version", QWord(1));
  UnitPtr period = With(Typed(Composite({{"CreationTime", Seconds(SQWord(0))},
                                         {"StartTime", Seconds(SQWord(0))},
                                         {"FinishTime", Seconds(SQWord(0))}}),
                              u"Vum::ActivityTimePeriod"),
                        "Version", QWord(1));
  UnitPtr unit = Composite({
      {"ID", Flag(Unset(NullGuid()), "PrimaryKey")},
      {"Owner", Unset(std::move(owner))},
      {"Progress", Unset(Typed(Composite({}), u"Vum::History::Plain::ActivityProgress"))},
      {"Origin", Unset(std::move(origin))},
      {"Period", Unset(std::move(period))},
      {"Status", Unset(DWord(0))},
      {"State", Unset(DWord(0))},
      {"Environment", Unset(Typed(Composite({}), u"Vum::History::Plain::ActivityEnvironment"))},
      {"Details", Unset(DetailsTree())},
      {"Name", Unset(Str(u""))},
      {"Description", Unset(Str(u""))},
      {"Result", Unset(Nil())},
      {"EscalatedIssue", Unset(Nil())},
      {"EscalationSolution", Unset(Nil())},
      {"CompletionResult", Unset(Err(Common::Success))},
      {"Importance", Unset(SQWord(0))},
      {"Warnings", Unset(Array({}))},
      {"Errors", Unset(Array({}))},
      {"Bottleneck", Unset(BottleneckTree())},
  });
  for (const Member& m : extra) {
    Lyx::Detail::AsComposite(*unit)->Set(Factory().CreateProperty(Lyx::StaticName::Owning(m.name), std::move(m.unit)));
  }
  return unit;
}

}  // namespace HistoryTest
