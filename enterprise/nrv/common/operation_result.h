// The results of the command-service commands: the archive events a run reported, with the
// backup's stream path or the key archive's URI, and the MSP options.
//
//   NRV::OperationResult result(factory);
//   result.SetOperationResult({{u"SliceCreated", event}});
//   NRV::BackupOperationResult backup(Lyx::PlainObjectData(result.Root(), factory));
//   if (backup.HasOperationResult()) events = backup.GetOperationResult();
//
// Objects and their unit trees are used by one thread at a time; DefaultValue from any thread.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/static_instance.h"
#include "enterprise/generated/archive_event_common.h"
#include "enterprise/serialize/container_aware_serializer.h"

namespace NRV {

// The archive events of a run in the order they were reported: (event name, event).
using ArchiveEvent = std::pair<Common::String, ArchiveEventInfo>;
using ArchiveEvents = std::vector<ArchiveEvent>;

// {"OperationResult": the events}.
class OperationResult : public Lyx::DeclaredRecord<OperationResult, Lyx::BaseObject> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();

  // The field becomes the events' unit, keeping the old unit's traits but "IsEmpty" and
  // "ptr_mark"; on a failure it keeps its unit. The "Nil" mark goes.
  void SetOperationResult(const ArchiveEvents& value);
  // A missing field or one whose unit holds no event list goes to the handler, after which the
  // result is empty; the default handler throws. The "Nil" mark goes.
  ArchiveEvents GetOperationResult() const;
  bool HasOperationResult() const;

  static const Common::String& TypeName();
};

// The operation result and {"KeyArchiveUri": text}.
class ExportOperationResult : public Lyx::DeclaredRecord<ExportOperationResult, OperationResult> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();
};

// The operation result and {"StreamPath": text}. The view constructor takes any unit, an
// operation result's included.
class BackupOperationResult : public Lyx::DeclaredRecord<BackupOperationResult, OperationResult> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();

  void SetStreamPath(const Common::String& value);
  // The empty text after a report of a missing field or one of another kind.
  Common::String GetStreamPath() const;
};

// {"OwnerID": text, "SequencedID": qword}.
class MspOptions : public Lyx::DeclaredRecord<MspOptions, Lyx::BaseObject> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();
};

}  // namespace NRV

// One event as a list element: "item" { "first": the name, "second": the event, written with
// the module number 8 where the flag word changes to it and the event's type record }.
template <>
struct Serialization::ItemWriter<NRV::ArchiveEvent> {
  static void Write(Serializer& serializer, const Key& key, const NRV::ArchiveEvent& value);
};

namespace Lyx::Serialization {

// Fills `list` from the unit that SerializeToUnit writes for an event list: "Root" { "vector"
// { "item" ... } }. `list` is cleared once "Root" is entered. An element that cannot be read
// throws Common::Error, with `list` holding the elements read before it.
void DeserializeFromUnit(const View::Unit& unit, NRV::ArchiveEvents& list, const Construction::UnitFactory& factory);

}  // namespace Lyx::Serialization
