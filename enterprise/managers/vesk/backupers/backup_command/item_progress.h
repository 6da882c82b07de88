// The per-item progress records of a backup run: the key (activity and item) and the record.
//
//   Vesk::Dto::ItemProgress record(Lyx::PlainObjectData(shared_unit, factory));  // a stored unit
//   unsigned int percent = record.GetProgress();
//
// Objects and their unit trees are used by one thread at a time; DefaultValue from any thread.
#pragma once
#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/static_instance.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"

namespace Vesk::Dto {

// {"ActivityID": GUID, "ItemKey": item key}.
class ItemProgressKey : public Lyx::DeclaredRecord<ItemProgressKey, Lyx::BaseObject> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();

  Common::Guid GetActivityID() const;
  void SetActivityID(const Common::Guid& value);
  bool HasActivityID() const;
  // A key that the item key reader refuses goes to the handler; the result is then empty.
  Qeb::ItemKey GetItemKey() const;
  void SetItemKey(const Qeb::ItemKey& value);
  bool HasItemKey() const;

  static const Lyx::StaticName& ActivityIDName();
  static const Common::String& TypeName();
};

// {"Key": ItemProgressKey marked "PrimaryKey" and "Type", "Progress": percent, "CompletionResult"}.
class ItemProgress : public Lyx::DeclaredRecord<ItemProgress, Lyx::BaseObject> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();

  // A view of "Key" in this record's tree; changes through it are this record's.
  ItemProgressKey GetKey() const;
  // "Key" becomes a copy of `value`'s unit, without the traits it had here.
  void SetKey(const ItemProgressKey& value);
  bool HasKey() const;
  unsigned int GetProgress() const;
  void SetProgress(const unsigned int& value);
  bool HasProgress() const;
  Common::Error GetCompletionResult() const;
  void SetCompletionResult(const Common::Error& value);
  bool HasCompletionResult() const;

  static const Lyx::StaticName& KeyName();
  static const Common::String& TypeName();
};

}  // namespace Vesk::Dto
