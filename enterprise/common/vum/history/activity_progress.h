// The progress records of activities: the base without fields, the fields of a progress
// record, progress without a total, and progress with item, byte, speed and time counters.
//
//   Vum::History::Plain::ExtendedActivityProgress progress(factory);
//   std::unique_ptr<Lyx::Construction::Unit> unit = progress.Copy();  // typed "Core::Progress" too
//
// Each class is registered with the type registry at static initialisation.
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"

namespace Vum::History::Plain {

// No fields: only its "Is" trait.
class ActivityProgress : public Lyx::DeclaredRecord<ActivityProgress, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  // "Vum::History::Plain::ActivityProgress"; made at start-up, read-only, any thread.
  static const Common::String& ClassId();
};

// "Total", "Current" (dword), "Message" (string), "ApplicationData" (blob), "Timestamp"
// (sqword); also typed "Core::Progress", so its unit reads as a written progress record.
class CoreProgress : public Lyx::DeclaredRecord<CoreProgress, ActivityProgress> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// No fields: work without a total.
class InfiniteProgress : public Lyx::DeclaredRecord<InfiniteProgress, ActivityProgress> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
  // "Vum::History::Plain::InfiniteProgress"; made at start-up, read-only, any thread.
  static const Common::String& ClassId();
};

// CoreProgress's fields, then "ItemName", "TotalItems", "ItemsProcessed", "ItemsDeleted",
// "BytesProcessed", "BytesSaved", "BytesDeduped" (qword, "Measure" = "byte"), "ProgressSpeed"
// (double), "EstimatedTime", "ElapsedTime" (sqword) and "AdditionalContext" (array).
class ExtendedActivityProgress : public Lyx::DeclaredRecord<ExtendedActivityProgress, CoreProgress> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace Vum::History::Plain
