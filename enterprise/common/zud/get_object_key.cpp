#include "enterprise/common/zud/get_object_key.h"

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/level_walk.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/zud/detail/zud_error.h"

namespace Zud {
namespace {

// Location ids of this file's error sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x6A1C0E5B93D24F70ull;
constexpr uint32_t kNoKeyLine = 99;

class ExtractKeyObject final : public Lyx::ItemProcessor<const Lyx::View::Unit>,
                               public Lyx::ItemProcessor<const Lyx::View::Trait> {
 public:
  bool Process(const Lyx::View::Unit& unit) override {
    unit.GetTraits().ForEachNamed(kPrimaryKey, *this);
    if (found_ == nullptr) return false;
    if (Lyx::Util::GetValueTypeIndex(*found_) == 0) found_ = &unit;
    return true;
  }
  bool Process(const Lyx::View::Trait& trait) override {
    found_ = &trait.GetValue();
    return true;
  }
  const Lyx::View::Unit* Found() const { return found_; }

 private:
  static inline const Lyx::StaticName kPrimaryKey{"PrimaryKey"};
  const Lyx::View::Unit* found_ = nullptr;
};

}  // namespace

const Lyx::View::Unit& GetObjectKey(const Lyx::View::Unit& object) {
  ExtractKeyObject extract;
  Lyx::EnumerateUnitsByLevel(extract, object);
  if (extract.Found() != nullptr) return *extract.Found();
  throw Detail::MakeError(kObjectWithoutKeyCode, Common::LookupLocalizedText(Common::Texts::kZudObjectWithoutKey),
                          COMMON_ERROR_LOCATION_AT(kFileConstant, "GetObjectKey", kNoKeyLine));
}

}  // namespace Zud
