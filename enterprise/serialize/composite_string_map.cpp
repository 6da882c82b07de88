// Composites as flat maps of texts and back.
#include "enterprise/serialize/composite_string_map.h"

#include <cassert>
#include <string>
#include <utility>

#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/serialize/unit_value_text.h"

namespace Serialization {

// Adds the text of each property of a visited composite to the caller's map; other kinds add
// nothing.
class Composite2StringMap final : public Lyx::View::NullVisitor,
                                  public Lyx::ItemProcessor<const Lyx::View::Property> {
 public:
  // Keeps only the address of the map, so the caller's map must outlive this visitor.
  explicit Composite2StringMap(StringMap& map) : map_(&map) {}

  using Lyx::View::NullVisitor::Visit;
  void Visit(const Lyx::View::CompositeValue& composite) override { composite.ForEach(*this); }

  // Called by ForEach for a property of the visited composite. Both paths return false, so a value
  // without text doesn't end the walk and later properties are still stored.
  bool Process(const Lyx::View::Property& property) override {
    Common::String text;
    // Leaving before operator[] runs matters: it would create an empty entry for a property
    // without text, or overwrite one the caller already had.
    if (!UnitValueToString(property.GetValue(), text)) return false;
    (*map_)[Common::MakeU16String(property.GetName().GetText())] = std::move(text);
    return false;
  }

 private:
  StringMap* map_;
};

void CompositeToStringMap(const Lyx::View::Unit& unit, StringMap& map) {
  Composite2StringMap writer(map);
  unit.Accept(static_cast<Lyx::View::UnitReader&>(writer));
}

void StringMapToComposite(const StringMap& map, std::unique_ptr<Lyx::Construction::Unit>& target,
                          const Lyx::Construction::UnitFactory& factory) {
  // With NDEBUG defined this check vanishes, so the caller must guarantee a non-null target.
  assert(target != nullptr && "string map target without a unit");
  std::string name;
  for (const auto& [key, value] : map) {
    std::unique_ptr<Lyx::Construction::Unit> unit = factory.CreateString(value);
    Common::Utf16ToUtf8(name, key.data(), key.size());
    // `name` is refilled for the next entry, so the property's name must not depend on this
    // buffer.
    std::unique_ptr<Lyx::Construction::Property> property =
        factory.CreateProperty(Lyx::StaticName::Owning(name), std::move(unit));
    // Keys that differ only after a zero unit share a name: "A" and "A\0B" both give "A", and the
    // later one, "A\0B", supplies the final value.
    Lyx::Util::AddProperty(*target, std::move(property));
  }
}

}  // namespace Serialization
