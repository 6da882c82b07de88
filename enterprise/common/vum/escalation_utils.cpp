// Units as the host's string maps and back.
#include "enterprise/common/vum/escalation_utils.h"

#include <vector>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_overlay.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/vum/base64.h"
#include "enterprise/serialize/composite_string_map.h"

namespace Vum {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x5A0C31E6D2B9F417ull;

Common::Error GetError() {
  return Common::Error(kStringMapValueNotStringCode, Common::LookupLocalizedText(Common::Texts::kStringMapValueNotString),
                       COMMON_ERROR_LOCATION_AT(kFileConstant, "GetError", 41));
}

// Finds the first property whose value is not a string.
class NonStringFinder final : public Lyx::ItemProcessor<const Lyx::View::Property> {
 public:
  bool Process(const Lyx::View::Property& property) override {
    found = Lyx::Util::GetValueTypeIndex(property.GetValue()) != Lyx::IndexOf(Lyx::ValueTypeIndex::kString);
    return found;
  }
  bool found = false;
};

// Each UTF-16 unit's low byte, up to the first unit whose low byte is 0.
std::string Narrow(const Common::String& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (const char16_t unit : text) {
    const char byte = static_cast<char>(unit & 0xFF);
    if (byte == 0) break;
    narrow.push_back(byte);
  }
  return narrow;
}

// One unit per byte, up to the first zero byte.
Common::String Widen(const std::string& text) {
  Common::String wide;
  wide.reserve(text.size());
  for (const char byte : text) {
    if (byte == 0) break;
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  }
  return wide;
}

// The decoded bytes, none when the text is empty or not valid base64.
Lyx::ByteArray DecodeBase64(const std::string& text) {
  Lyx::ByteArray bytes((3 * text.size() + 6) / 4);
  const uint8_t* end = Base64Decode(bytes.data(), text.data(), text.data() + text.size());
  if (end == nullptr) return {};
  bytes.resize(static_cast<size_t>(end - bytes.data()));
  return bytes;
}

}  // namespace

void UnitToStringMap(const Lyx::View::Unit& unit, StringMap& map) {
  Serialization::StringMap entries;
  if (Lyx::Util::HasTrait(unit, kStringMapTrait)) {
    if (const Lyx::View::CompositeValue* composite = Lyx::Detail::AsComposite(unit)) {
      NonStringFinder finder;
      composite->ForEach(finder);
      if (finder.found) throw Lyx::ModuleError(GetError());
    }
    Serialization::CompositeToStringMap(unit, entries);
  }
  Lyx::ByteArray bytes;
  Lyx::Util::UnitToBinary(unit, bytes);
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  text.resize(static_cast<size_t>(Base64Encode(text.data(), bytes.data(), bytes.data() + bytes.size()) - text.data()));
  Common::String value(text.begin(), text.end());

  std::vector<std::pair<std::string, Common::String>> narrowed;
  narrowed.reserve(entries.size());
  for (auto& [key, entry] : entries) narrowed.emplace_back(Narrow(key), std::move(entry));
  map[kStringMapUnitKey] = std::move(value);
  for (auto& [key, entry] : narrowed) map[key] = std::move(entry);
}

void StringMapToUnit(const StringMap& map, std::unique_ptr<Lyx::Construction::Unit>& result,
                     const Lyx::Construction::UnitFactory& factory) {
  Serialization::StringMap entries;
  for (const auto& [key, value] : map) entries[Widen(key)] = value;
  const auto reserved = entries.find(Widen(kStringMapUnitKey));
  if (reserved != entries.end()) {
    result = Lyx::Util::UnitFromBinary(DecodeBase64(Narrow(reserved->second)), factory);
    return;
  }
  std::unique_ptr<Lyx::Construction::Unit> composite = factory.CreateComposite();
  Serialization::StringMapToComposite(entries, composite, factory);
  Lyx::Util::AddFlagTrait(*composite, kStringMapTrait, factory);
  result = std::move(composite);
}

std::shared_ptr<Lyx::Construction::Unit> OverlayStringMap(const std::shared_ptr<const Lyx::View::Unit>& base,
                                                         const StringMap& map,
                                                         const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> built;
  StringMapToUnit(map, built, factory);
  if (base == nullptr || !Lyx::Util::IsComposite(*base)) return built;
  if (built == nullptr) return Lyx::Util::Copy(*base, factory);
  return Lyx::Util::OverlayUnit(*base, *built, factory);
}

bool EqualsOne(int32_t value) { return value == 1; }

}  // namespace Vum
