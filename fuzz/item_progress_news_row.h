// The item-progress row of the backup inputs fuzz target, shared with the test that replays its
// seeds: an old and a new item-progress unit read from the bytes go through the reader's news
// (the old one appearing, then changing into the new one). Only Common::Error leaves the
// reader, and the fork callback gets exactly the calls the two records ask for: a start on the
// appearance, a finish after it when the record already carries a result, and on the change a
// new progress, then a first result or one of another code, for the new record's item.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/backup_command/item_progress.h"
#include "enterprise/managers/vesk/backupers/backup_command/zud_reading_progress_callback.h"
#include "platform/lyx_view_control.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"

namespace ItemProgressNews {

using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;

// The bytes after the row byte: the old unit's byte-form length as four little-endian bytes,
// the old unit's byte form, then the new unit's. An input cut short, or a form the reader
// refuses, is no case.
inline bool ReadCase(const uint8_t* data, size_t size, UnitPointer& old_record, UnitPointer& new_record) {
  if (size < 4) return false;
  const size_t length = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<size_t>(data[3]) << 24);
  if (size - 4 < length) return false;
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  try {
    old_record = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data + 4, data + 4 + length), factory);
    new_record = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data + 4 + length, data + size), factory);
  } catch (const Common::Error&) {
    return false;
  }
  return old_record != nullptr && new_record != nullptr;
}

// The input ReadCase reads as these two units, the row byte 2 in front.
inline std::vector<uint8_t> WriteCase(const Lyx::View::Unit& old_record, const Lyx::View::Unit& new_record) {
  Lyx::ByteArray first;
  Lyx::ByteArray second;
  Lyx::Util::UnitToBinary(old_record, first);
  Lyx::Util::UnitToBinary(new_record, second);
  std::vector<uint8_t> bytes{2, static_cast<uint8_t>(first.size()), static_cast<uint8_t>(first.size() >> 8),
                             static_cast<uint8_t>(first.size() >> 16), static_cast<uint8_t>(first.size() >> 24)};
  bytes.insert(bytes.end(), first.begin(), first.end());
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

// A call's text: "start K", "progress K P", "finish K CODE" (K the key's type, local ID and tag).
inline std::string KeyText(const Vesk::Qeb::ItemKey& key) {
  return key.GetItemType() + "|" + ConvertToUtf8(key.GetLocalID()) + "|" + key.GetKeyTag();
}

class Recorder final : public Vesk::Backup::ProgressCallback {
 public:
  void StartItem(const Vesk::Qeb::ItemKey& item) override { calls.push_back("start " + KeyText(item)); }
  void ReportItemProgress(const Vesk::Qeb::ItemKey& item, uint32_t percent) override {
    calls.push_back("progress " + KeyText(item) + " " + std::to_string(percent));
  }
  void FinishItem(const Vesk::Qeb::ItemKey& item, Common::Error result) override {
    calls.push_back("finish " + KeyText(item) + " " + std::to_string(result.GetCode()));
  }
  std::vector<std::string> calls;
};

// The calls the records ask for, read field by field as the rule states them, each field asked
// whether it is there before it is read (a read takes the absence mark away).
inline Vesk::Dto::ItemProgress View(const Lyx::View::Unit& unit) {
  return Vesk::Dto::ItemProgress(Lyx::PlainObjectData(unit, Lyx::GetDefaultUnitFactory()));
}
inline std::vector<std::string> ExpectedOnAppearance(const Lyx::View::Unit& record_unit) {
  const Vesk::Dto::ItemProgress record = View(record_unit);
  std::vector<std::string> calls{"start " + KeyText(record.GetKey().GetItemKey())};
  if (record.HasCompletionResult()) {
    const std::string key = KeyText(record.GetKey().GetItemKey());
    calls.push_back("finish " + key + " " + std::to_string(record.GetCompletionResult().GetCode()));
  }
  return calls;
}
inline std::vector<std::string> ExpectedOnChange(const Lyx::View::Unit& old_unit, const Lyx::View::Unit& new_unit) {
  const Vesk::Dto::ItemProgress before = View(old_unit);
  const Vesk::Dto::ItemProgress after = View(new_unit);
  std::vector<std::string> calls;
  if (after.HasProgress()) {
    bool report = !before.HasProgress();
    if (!report) report = before.GetProgress() != after.GetProgress();
    if (report) {
      const std::string key = KeyText(after.GetKey().GetItemKey());
      calls.push_back("progress " + key + " " + std::to_string(after.GetProgress()));
    }
  }
  if (after.HasCompletionResult()) {
    bool finish = !before.HasCompletionResult();
    if (!finish) finish = before.GetCompletionResult().GetCode() != after.GetCompletionResult().GetCode();
    if (finish) {
      const std::string key = KeyText(after.GetKey().GetItemKey());
      calls.push_back("finish " + key + " " + std::to_string(after.GetCompletionResult().GetCode()));
    }
  }
  return calls;
}

// One reader for the whole run, over an inline store stand-in that holds no records; the news
// are handed to it directly. Made on first use and never destroyed. The reader copies records
// with the view unit factory, so a program that gave that factory no backing gets in-memory
// units behind it.
struct Host {
  Host() {
    static const Lyx::Construction::UnitFactory* const backing = Lyx::Construction::MakeInMemoryUnitFactory().release();
    PlatformStandin::InstallViewUnitBacking(*backing);
    store.SetInline(true);
    component.Offer<Zud::PostOffice>(&store);
    services.Register(272, &component);
    auto owned = std::make_unique<Recorder>();
    recorder = owned.get();
    reader = Vesk::Backup::CreateZudReadingProgressCallback(std::move(owned), Runtime::ServiceHolder(&services),
                                                            Common::Guid());
  }
  PlatformStandin::PostOfficeStandin store;
  PlatformStandin::ComponentStandin component;
  PlatformStandin::ServiceProviderStandin services;
  Recorder* recorder = nullptr;
  std::unique_ptr<Vesk::Backup::ZudReadingProgressCallback> reader;
};
inline Host& TheHost() {
  static Host* host = new Host;
  return *host;
}

inline std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += "[" + call + "]";
  return text;
}

// Runs one step of news (`deliver`) and compares the fork's calls with `expect`'s. A step whose
// expectation fails to read must fail in the reader too, with a Common::Error, after no more
// calls than the expectation made before its failure.
template <typename Deliver, typename Expect>
bool StepAgrees(const char* step, const Deliver& deliver, const Expect& expect, std::string& why) {
  Host& host = TheHost();
  host.recorder->calls.clear();
  std::vector<std::string> expected;
  bool expectation_read = true;
  try {
    expected = expect();
  } catch (const Common::Error&) {
    expectation_read = false;
  }
  bool reader_failed = false;
  try {
    deliver(*host.reader);
  } catch (const Common::Error&) {
    reader_failed = true;
  } catch (...) {
    why = std::string(step) + ": something other than Common::Error left the reader";
    return false;
  }
  const std::vector<std::string>& calls = host.recorder->calls;
  if (expectation_read && reader_failed) {
    why = std::string(step) + ": the reader failed where the records read";
    return false;
  }
  if (!expectation_read && !reader_failed) {
    why = std::string(step) + ": the reader read records that do not read, calls " + Joined(calls);
    return false;
  }
  if (expectation_read && calls != expected) {
    why = std::string(step) + ": calls " + Joined(calls) + ", expected " + Joined(expected);
    return false;
  }
  if (!expectation_read && calls.size() > 2) {
    why = std::string(step) + ": a failing step made calls " + Joined(calls);
    return false;
  }
  return true;
}

// The whole property over the bytes after the row byte; true for an input that is no case.
inline bool NewsAgree(const uint8_t* data, size_t size, std::string& why) {
  UnitPointer old_record;
  UnitPointer new_record;
  if (!ReadCase(data, size, old_record, new_record)) return true;
  if (!StepAgrees(
          "appearance", [&](Vesk::Backup::ZudReadingProgressCallback& reader) { reader.ObjectCreated(*old_record); },
          [&] { return ExpectedOnAppearance(*old_record); }, why)) {
    return false;
  }
  return StepAgrees(
      "change",
      [&](Vesk::Backup::ZudReadingProgressCallback& reader) { reader.ObjectChanged(*old_record, *new_record); },
      [&] { return ExpectedOnChange(*old_record, *new_record); }, why);
}

}  // namespace ItemProgressNews

// The row: `data` and `size` are the bytes after the row byte. Aborts when the property fails.
inline void FuzzItemProgressNews(const uint8_t* data, size_t size) {
  std::string why;
  if (!ItemProgressNews::NewsAgree(data, size, why)) {
    std::fprintf(stderr, "item progress news: %s\n", why.c_str());
    std::abort();
  }
}
