// Data objects of the backup command with every field set unlike its default, for the class
// tests, the round-trip table and the fuzz seeds.
#pragma once
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command_description.h"
#include "enterprise/managers/vesk/backupers/backup_command/item_progress.h"

namespace FilledObjects {

// Builds sample objects from fixed values, from the small parts up: an item key goes into a
// progress key and then a progress record, and the same item key goes into the item infos that a
// command description lists as its sources. Each call returns a new object by value, so a caller
// may change its copy freely.
inline Common::Guid MakeGuid(const char* text) {
  Common::Guid guid;
  // Nothing here checks that the text parsed, so the literals passed in must be well-formed GUIDs.
  Common::ParseGuidOrZero(guid, text);
  return guid;
}

inline Vesk::Qeb::ItemKey MakeKey() {
  Vesk::Qeb::ItemKey key(u"C:", "disk");
  // The tag gives the key a non-empty tag list besides its local ID and type.
  key.AddKeyTagEntry(Vesk::Qeb::ItemKeyTagEntry(MakeGuid("0C0FFEE0-0000-0000-0000-000000000001"), "7"));
  return key;
}

inline Vesk::Dto::ItemProgressKey Key() {
  Vesk::Dto::ItemProgressKey key(Lyx::GetDefaultUnitFactory());
  key.SetActivityID(MakeGuid("8F01AC13-F59E-4851-9204-DE1FD77E36B4"));
  key.SetItemKey(MakeKey());
  return key;
}

inline Vesk::Dto::ItemProgress Progress() {
  Vesk::Dto::ItemProgress record(Lyx::GetDefaultUnitFactory());
  record.SetKey(Key());
  record.SetProgress(42);
  record.SetCompletionResult(Common::Error(0x01490001, u"copy failed", COMMON_ERROR_LOCATION()));
  return record;
}

inline Vesk::Backup::ItemInfo Item(const char16_t* path) {
  Vesk::Backup::ItemInfo item(Lyx::GetDefaultUnitFactory());
  item.SetBackupType(u"full");
  // The path appears both in the list and as the single path: Item(u"/home") lists "/home" and
  // "/mnt/extra" and has "/home" as its item path.
  item.SetItemPathes({path, u"/mnt/extra"});
  item.SetItemPath(path);
  item.SetItemKey(MakeKey());
  return item;
}

// Nothing of it can be set: its one field keeps its default.
inline Vesk::Backup::PersistentData Persistent() { return Vesk::Backup::PersistentData(Lyx::GetDefaultUnitFactory()); }

inline Vesk::Backup::BackupCommandDescription Description() {
  Vesk::Backup::BackupCommandDescription description(Lyx::GetDefaultUnitFactory());
  description.SetBackupPlanID(MakeGuid("F30407D6-601F-11E0-9C67-FF46DFD72085"));
  description.SetBackupFrameID(u"frame-1");
  // Two sources, so that element order matters. They differ only in their path; the item key is
  // the same in both.
  description.SetSources({Item(u"/home"), Item(u"/etc")});
  description.SetArchiveName(u"Weekly");
  description.SetArchiveLocation(u"file:///backups");
  description.SetComments(u"nightly");
  description.SetBackupPlanName(u"Plan A");
  // A number here, whereas the backup type of an ItemInfo is text.
  description.SetBackupType(2);
  description.SetPersistent(Persistent());
  return description;
}

}  // namespace FilledObjects
