// The backup command's description of one run: the plan, the backup frame, the archive, the
// items and the backup type.
//
//   Vesk::Backup::BackupCommandDescription description(factory);
//   description.SetBackupPlanID(plan_id);
//   description.SetSources(items);
//   std::unique_ptr<Lyx::Construction::Unit> unit = description.CopyWithoutNil();
//
// Objects and their unit trees are used by one thread at a time; DefaultValue from any thread.
#pragma once
#include <vector>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/common/lyx/static_instance.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"

namespace Vesk::Backup {

// One plan item: {"BackupType": text, "ItemPathes": texts, "ItemPath": text, "ItemKey"}.
class ItemInfo : public Lyx::DeclaredRecord<ItemInfo, Lyx::BaseObject> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();

  Common::String GetBackupType() const;
  void SetBackupType(const Common::String& value);
  bool HasBackupType() const;
  std::vector<Common::String> GetItemPathes() const;
  void SetItemPathes(const std::vector<Common::String>& value);
  bool HasItemPathes() const;
  Common::String GetItemPath() const;
  void SetItemPath(const Common::String& value);
  bool HasItemPath() const;
  Qeb::ItemKey GetItemKey() const;
  void SetItemKey(const Qeb::ItemKey& value);
  bool HasItemKey() const;
};

// {"Sources": list}, nested in the description. Its entries are not fixed: nothing sets the
// list, which keeps its empty default.
class PersistentData : public Lyx::DeclaredRecord<PersistentData, Lyx::BaseObject> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();

  bool HasSources() const;
};

class BackupCommandDescription : public Lyx::DeclaredRecord<BackupCommandDescription, Lyx::BaseObject> {
 public:
  using DeclaredRecord::DeclaredRecord;
  static const Lyx::RecordDescription& Description();
  static const Lyx::Util::StaticInstance& DefaultHolder();

  Common::Guid GetBackupPlanID() const;
  void SetBackupPlanID(const Common::Guid& value);
  bool HasBackupPlanID() const;
  Common::String GetBackupFrameID() const;
  void SetBackupFrameID(const Common::String& value);
  bool HasBackupFrameID() const;
  // Each element views a copy of its unit made by this read, with the default handler.
  std::vector<ItemInfo> GetSources() const;
  void SetSources(const std::vector<ItemInfo>& value);
  bool HasSources() const;
  Common::String GetArchiveName() const;
  void SetArchiveName(const Common::String& value);
  bool HasArchiveName() const;
  Common::String GetArchiveLocation() const;
  void SetArchiveLocation(const Common::String& value);
  bool HasArchiveLocation() const;
  Common::String GetComments() const;
  void SetComments(const Common::String& value);
  bool HasComments() const;
  Common::String GetBackupPlanName() const;
  void SetBackupPlanName(const Common::String& value);
  bool HasBackupPlanName() const;
  unsigned int GetBackupType() const;
  void SetBackupType(const unsigned int& value);
  bool HasBackupType() const;
  // A view of "Persistent" in this description's tree.
  PersistentData GetPersistent() const;
  void SetPersistent(const PersistentData& value);
  bool HasPersistent() const;
};

}  // namespace Vesk::Backup
