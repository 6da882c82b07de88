// The properties the item-key fuzz target checks, shared with the test that replays its inputs.
//
// The input is read in two ways, and both must hold:
// - as a key built entry by entry: lines separated by "\n", the first the local ID (UTF-8), the
//   second the item type, each further one (up to 64) an entry whose first byte picks one of
//   eight GUIDs and whose rest is the value. The key must refuse exactly the GUIDs it holds, enumerate the
//   first value added per GUID in GUID-text order, equal the key built from the same entries
//   at once, and come back equal from its unit form when its texts are UTF-8 without NUL;
// - as a unit byte form, read into an item, an item type, a key and the two lists: only
//   Common::Error may leave, and an item read, written and read again is equal.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/managers/vesk/qeb/common/item_key.h"
#include "enterprise/managers/vesk/qeb/common/item_key_unit.h"
#include "enterprise/managers/vesk/qeb/common/item_type.h"
#include "fuzz/unit_byte_form_property.h"

namespace ItemKeyFuzz {

// The GUIDs an entry line picks from: texts that sort apart in their first, middle and last
// places, and the zero GUID.
inline const char* const kGuidTexts[8] = {
    "1F2E3D4C-0000-4000-8000-00000000000A", "2A3B4C5D-0000-4000-8000-00000000000B",
    "00000000-0000-0000-0000-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
    "1F2E3D4C-0000-4000-8000-00000000000B", "1F2E3D4C-0001-4000-8000-00000000000A",
    "A0000000-0000-0000-0000-000000000000", "0A000000-0000-0000-0000-000000000000"};

// Entry lines read of one input.
inline constexpr size_t kMaxEntryLines = 64;

inline Common::Guid PickGuid(uint8_t byte) {
  Common::Guid guid;
  guid.Parse(kGuidTexts[byte % 8]);
  return guid;
}

// UTF-8 that converts to UTF-16 and back unchanged: valid, no NUL (conversion stops there) and
// no surrogate written as a 3-byte sequence (the reader takes those, the writer pairs them).
inline bool IsPlainUtf8(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  Common::String wide;
  if (!Common::Utf8ToUtf16(wide, text.data(), text.size())) return false;
  std::string narrow;
  Common::Utf16ToUtf8(narrow, wide.data(), wide.size());
  return narrow == text;
}

class EntryCollector final : public Vesk::Qeb::ItemKeyTagConsumer {
 public:
  bool Consume(const Vesk::Qeb::ItemKeyTagEntry& entry) override {
    entries.emplace_back(entry.GetGuid().ToString(), entry.GetValue());
    return false;
  }
  std::vector<std::pair<std::string, std::string>> entries;
};

inline bool BuiltKeyAgrees(const uint8_t* data, size_t size, std::string& why) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t end = input.find('\n', start);
    lines.emplace_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  Common::String local_id;
  Common::Utf8ToUtf16(local_id, lines[0].data(), lines[0].size());
  const std::string item_type = lines.size() > 1 ? lines[1] : std::string();
  Vesk::Qeb::ItemKey key(local_id, item_type);
  std::vector<Vesk::Qeb::ItemKeyTagEntry> entries;
  std::map<std::string, std::string> first_values;
  bool plain = IsPlainUtf8(item_type);
  // Each addition scans the tag, so a few entries are enough: further lines are not read.
  const size_t last = std::min(lines.size(), kMaxEntryLines + 2);
  for (size_t i = 2; i < last; ++i) {
    if (lines[i].empty()) continue;
    const Common::Guid guid = PickGuid(static_cast<uint8_t>(lines[i][0]));
    const std::string value = lines[i].substr(1);
    const bool fresh = first_values.emplace(guid.ToString(), value).second;
    if (key.AddKeyTagEntry(Vesk::Qeb::ItemKeyTagEntry(guid, value)) != fresh) {
      why = "AddKeyTagEntry does not refuse exactly the GUIDs present";
      return false;
    }
    plain = plain && IsPlainUtf8(value);
    entries.emplace_back(guid, value);
  }
  EntryCollector collector;
  key.EnumerateKeyTag(collector);
  const std::vector<std::pair<std::string, std::string>> expected(first_values.begin(), first_values.end());
  if (collector.entries != expected) {
    why = "the entries read back are not the first ones added, in GUID-text order";
    return false;
  }
  Vesk::Qeb::ItemKey at_once(local_id, item_type);
  at_once.AddKeyTagEntries(entries);
  if (!(at_once == key) || at_once < key || key < at_once) {
    why = "the key built at once differs from the key built entry by entry";
    return false;
  }
  if (!plain) return true;
  const Vesk::Qeb::ItemKey back = Vesk::Qeb::Unit2ItemKey(*Vesk::Qeb::ItemKey2Unit(key, Lyx::GetDefaultUnitFactory()));
  if (!(back == key)) {
    why = "the key read from its unit form differs";
    return false;
  }
  return true;
}

inline bool SameItem(const Vesk::Qeb::Item& a, const Vesk::Qeb::Item& b) {
  if (!(a.GetKey() == b.GetKey()) || a.GetPathElement() != b.GetPathElement() ||
      a.GetDisplayedName() != b.GetDisplayedName() || a.GetParents() != b.GetParents()) {
    return false;
  }
  const std::shared_ptr<const Lyx::View::Unit> left = a.GetAttributes();
  const std::shared_ptr<const Lyx::View::Unit> right = b.GetAttributes();
  if ((left == nullptr) != (right == nullptr)) return false;
  if (left == nullptr) return true;
  // A NaN equals nothing, not even its copy.
  return UnitByteFormFuzz::HoldsNan(*left) || Lyx::Util::UnitsEqual(*left, *right);
}

// Runs `read`; a Common::Error is a refusal, anything else leaves.
template <typename Read>
void Refusable(Read read) {
  try {
    read();
  } catch (const Common::Error&) {
  }
}

inline bool UnitReadersAgree(const uint8_t* data, size_t size, std::string& why) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> unit;
  try {
    unit = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data, data + size), factory);
  } catch (const Common::Error&) {
    return true;
  }
  if (unit == nullptr) return true;
  Refusable([&] { Vesk::Qeb::Unit2Type(*unit, factory); });
  Refusable([&] { Vesk::Qeb::Unit2ItemKeys(*unit); });
  Refusable([&] { Vesk::Qeb::Unit2ItemTypeIDs(*unit); });
  Refusable([&] { Vesk::Qeb::Unit2ItemKey(*unit); });
  std::unique_ptr<Vesk::Qeb::Item> item;
  Refusable([&] { item = Vesk::Qeb::Unit2Item(*unit, factory); });
  if (item == nullptr) return true;
  std::unique_ptr<Vesk::Qeb::Item> again;
  try {
    again = Vesk::Qeb::Unit2Item(*Vesk::Qeb::Item2Unit(*item, Common::String(), factory), factory);
  } catch (const Common::Error& e) {
    why = "the written item is refused with " + UnitByteFormFuzz::Code(e);
    return false;
  }
  if (!SameItem(*item, *again)) {
    why = "the item read back differs";
    return false;
  }
  return true;
}

inline bool PropertiesHold(const uint8_t* data, size_t size, std::string& why) {
  return BuiltKeyAgrees(data, size, why) && UnitReadersAgree(data, size, why);
}

}  // namespace ItemKeyFuzz
