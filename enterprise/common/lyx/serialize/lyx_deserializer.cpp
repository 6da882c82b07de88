// The object-model deserializer.
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/parameterized_error.h"
#include "core/common/unix/lazy_semaphore_mutex.h"
#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/interface_caster.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_holder.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/message_formatting.h"
#include "enterprise/common/lyx/serialize/serialization_names.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Serialization {
namespace {

using ::Serialization::Key;
using Node = LYXDeserializer::Node;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x6b4d2f108eac3500ull;

// The step table stores the addresses of these two objects, and DispatchStep tells the flag steps
// apart by comparing addresses. An equal name held in another object would miss the shortcut
// there.
const StaticName kIsNullTrait(Names::kIsNull);
const StaticName kIsInitTrait(Names::kIsInit);

constexpr Common::ErrorParameterSpec kDeserializerParameters[] = {{"Unit", Common::ErrorParameterType::kWide}};
constinit const Common::ParameterizedErrorKind kDeserializerErrorKind("Unit,$module", kDeserializerParameters);

// A resolution failure at a node whose unit is `unit` (may be null: then "Unit" is empty).
// Readers drop such errors field by field, so the printout is cut; secrets are masked.
[[noreturn]] void ThrowDeserializerError(const Common::String& text, const View::Unit* unit, const char* function,
                                         uint32_t line) {
  const Common::String printed =
      unit == nullptr ? Common::String() : Util::ToMaskedString(*unit, Util::kErrorPrintoutBytes);
  throw kDeserializerErrorKind.Make(kErrorDeserialization, text.c_str(), {printed.c_str()},
                                    COMMON_ERROR_LOCATION_AT(kFileConstant, function, line));
}

// Thrown as Common::Error, with the object model's "TraceLevel" 1.
[[noreturn]] void ThrowPlainError(uint32_t text_key, const char* function, uint32_t line) {
  // For failures where there is no unit to print: the error carries the text alone, without the
  // "Unit" parameter.
  throw ::Lyx::Detail::MakeObjectModelError(kErrorDeserialization, Common::LookupLocalizedText(text_key),
                                            COMMON_ERROR_LOCATION_AT(kFileConstant, function, line));
}

const char16_t* Text(uint32_t key) { return Common::LookupLocalizedText(key); }

// Keeps the first unit handed to it.
class GetOneUnit final : public ItemProcessor<const View::Unit> {
 public:
  bool Process(const View::Unit& unit) override {
    // The pointer refers to the array's own element; returning true ends the visit.
    found = &unit;
    return true;
  }
  const View::Unit* found = nullptr;
};

// Keeps the value of the first property handed to it.
class GetPropertyValue final : public ItemProcessor<const View::Property> {
 public:
  bool Process(const View::Property& property) override {
    found = &property.GetValue();
    return true;
  }
  const View::Unit* found = nullptr;
};

// Up to this many traits of an in-memory unit are walked in order instead of searched.
constexpr size_t kTraitsWalked = 16;

// The value of the first trait called `name` of `unit` that `accept` takes, or null.
template <typename Accept>
const View::Unit* FindTrait(const View::Unit& unit, const StaticName& name, const Accept& accept) {
  const View::Traits& traits = unit.GetTraits();
  const TraitsHolder* holder = TraitsHolder::From(traits);
  // Two routes to the same answer. An in-memory unit with up to 16 traits is walked below; one
  // with 17, or a unit of another make, goes through the visitor. Both give the first trait of
  // that name that `accept` takes.
  if (holder == nullptr || holder->Count() > kTraitsWalked) {
    struct Taker final : ItemProcessor<const View::Trait> {
      explicit Taker(const Accept& a) : accept(a) {}
      bool Process(const View::Trait& trait) override {
        // False moves on to the next trait of the same name, so a refused value does not hide a
        // later one that fits.
        if (!accept(trait.GetValue())) return false;
        found = &trait.GetValue();
        return true;
      }
      const Accept& accept;
      const View::Unit* found = nullptr;
    } taker(accept);
    traits.ForEachNamed(name, taker);
    return taker.found;
  }
  // In name order: the walk ends at the first name beyond.
  for (auto c = holder->Begin(); c; c.Next()) {
    const StaticName& trait_name = (*c).GetName();
    // Equal text pointers settle the common case without comparing bytes. The sign of the order
    // also drives the early exit on the next line, which holds only because the holder keeps its
    // traits sorted by name.
    const int order = trait_name.GetText() == name.GetText() ? 0 : CompareNames(trait_name, name);
    if (order > 0) break;
    if (order == 0 && accept((*c).GetValue())) return &(*c).GetValue();
  }
  return nullptr;
}

const View::Unit* FindTrait(const View::Unit& unit, const StaticName& name) {
  return FindTrait(unit, name, [](const View::Unit&) { return true; });
}

// Whether `value` is a string unit reading as the ASCII `text` (another kind reads as "").
bool ReadsAsAscii(const View::Unit& value, std::string_view text) {
  // Static because `read` is only a view and may point into this string until the comparison is
  // done.
  static const Common::String kEmpty;
  std::u16string_view read;
  if (const auto* object = Object<ComplexValueHolder<Common::String>>::From(value)) {
    read = object->GetValue().Text();
  } else {
    read = *Util::GetValueOr<Common::String>(value, &kEmpty);
  }
  if (read.size() != text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The byte goes through unsigned char so that it is not sign-extended: 0xC3 is compared as
    // U+00C3 and not as U+FFC3.
    if (read[i] != static_cast<char16_t>(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// Several nested steps of a reader can stand on one and the same unit: the container, reference,
// pointer and optional kinds check or pass the current unit and stay on it. An item step moves to
// an element, a trait step to the value of a trait, and a property step to the value of a
// property.
enum class StepKind {
  kProperty,
  kContainer,
  kContainerItem,
  kIfReference,
  kTraitValue,
  kPointerValue,
  kPolymorphObject,
  kIfOptional,
  kOptionalValue,
};

struct Step {
  StepKind kind;
  // Null for the other kinds.
  const StaticName* trait;  // the trait of kTraitValue
};

// The steps by node name, kept by the length of the name: most field names are rejected by their
// length or their first byte alone, the rest by comparing with the few names of that length.
struct StepTable {
  static constexpr size_t kLongest = 16;
  struct Entry {
    std::string name;
    Step step;
  };
  // Indexed directly by length, hence one slot more than the longest name.
  std::array<std::vector<Entry>, kLongest + 1> by_length;

  void Add(const char* name, Step step) {
    const std::string_view text(name);
    // at() makes a name longer than kLongest throw while the table is built, instead of writing
    // past the array.
    by_length.at(text.size()).push_back(Entry{std::string(text), step});
  }

  const Step* Find(std::string_view name) const {
    // Both checks come before any indexing: the first protects name[0], the second by_length. A
    // 20-byte field name is turned down here without a comparison.
    if (name.empty() || name.size() > kLongest) return nullptr;
    for (const Entry& entry : by_length[name.size()]) {
      if (entry.name[0] == name[0] && std::memcmp(entry.name.data(), name.data(), name.size()) == 0) {
        return &entry.step;
      }
    }
    return nullptr;
  }
};

// A name added here is taken as a step before any property is looked up, so a property of that
// name is out of a reader's reach. kObject is the exception: it falls back to the property when
// the unit is not marked polymorphic. HasKey also answers true for these names without looking.
StepTable BuildStepTable() {
  StepTable table;
  table.Add(Names::kVector, {StepKind::kContainer, nullptr});
  table.Add(Names::kSet, {StepKind::kContainer, nullptr});
  table.Add(Names::kMap, {StepKind::kContainer, nullptr});
  table.Add(Names::kMultimap, {StepKind::kContainer, nullptr});
  table.Add(Names::kList, {StepKind::kContainer, nullptr});
  table.Add(Names::kItem, {StepKind::kContainerItem, nullptr});
  // The three share a kind but do not stand in for each other: the step compares the text of the
  // unit's mark with the key's own name. The same goes for the three optional names below.
  table.Add(Names::kRawPtr, {StepKind::kIfReference, nullptr});
  table.Add(Names::kAutoPtr, {StepKind::kIfReference, nullptr});
  table.Add(Names::kSharedPtr, {StepKind::kIfReference, nullptr});
  table.Add(Names::kPtrMark, {StepKind::kTraitValue, &Names::kPtrMarkTrait});
  table.Add(Names::kPtrValue, {StepKind::kPointerValue, nullptr});
  table.Add(Names::kClassId, {StepKind::kTraitValue, &Names::kIsPolymorphTrait});
  table.Add(Names::kObject, {StepKind::kPolymorphObject, nullptr});
  table.Add(Names::kOptionalType, {StepKind::kIfOptional, nullptr});
  table.Add(Names::kOptional, {StepKind::kIfOptional, nullptr});
  table.Add(Names::kCheckedType, {StepKind::kIfOptional, nullptr});
  table.Add(Names::kIsNull, {StepKind::kTraitValue, &kIsNullTrait});
  table.Add(Names::kIsInit, {StepKind::kTraitValue, &kIsInitTrait});
  table.Add(Names::kValue, {StepKind::kOptionalValue, nullptr});
  return table;
}

// Guards the table's building; the published table is read without it.
Common::LazySemaphoreMutex g_step_table_lock;
std::atomic<const StepTable*> g_step_table{nullptr};

const StepTable& GetStepTable() {
  // Acquire pairs with the release store below, so a thread that sees the pointer also sees the
  // finished table behind it.
  const StepTable* table = g_step_table.load(std::memory_order_acquire);
  if (table != nullptr) return *table;
  Common::ScopedLock guard(g_step_table_lock);
  // Another thread may have built the table while this one waited for the lock. Relaxed is enough
  // here because the lock already orders the two.
  table = g_step_table.load(std::memory_order_relaxed);
  if (table == nullptr) {
    // A failed build leaves the static unmade, so a later use tries again.
    static const StepTable built = BuildStepTable();
    table = &built;
    g_step_table.store(table, std::memory_order_release);
  }
  return *table;
}

// The dotted path of property names down to `current`, which is the element of the stack at
// its depth: the root's key name, then each named step's.
std::string PathOf(const Node& current) {
  // Steps back from `current` to the bottom of the stack, which works only for an element of the
  // contiguous stack whose depth equals its index; a copy of a node would give a stray pointer.
  // With "Root", then "vector", "item" and the property "Name" entered, the path is "Root.Name",
  // as the two steps in between are not named.
  const Node* base = &current - current.depth;
  std::string path = base[0].key.Name;
  for (uint32_t i = 1; i <= current.depth; ++i) {
    if (!base[i].named) continue;
    if (!path.empty()) path += '.';
    path += base[i].key.Name;
  }
  return path;
}

// What a key names at a node.
struct Resolution {
  const View::Unit* unit = nullptr;
  // Set by the container step alone; it is what lets GetNextKey offer items.
  uint64_t count = 0;
  // The new node is a copy of the current one (an empty field name).
  bool copy_current = false;
  // The key's name extends the path.
  bool property = false;
  // An optional's marks, as the node keeps them.
  bool marks_known = false;
  // This and the two flags below mean something only when marks_known is set; otherwise the traits
  // have to be searched.
  bool recursive = false;
  const View::Unit* is_null = nullptr;
  const View::Unit* is_init = nullptr;
};

// The composite value of the node's unit, or null; cast once per node.
const View::CompositeValue* CompositeOf(Node& node) {
  // The flag, not the pointer, says that the cast was made, so a unit that is no composite is not
  // cast again either.
  if (!node.cast) {
    if (node.unit == nullptr) {
      node.composite = nullptr;
      node.holder = nullptr;
    } else if (const auto* object = Object<CompositeValueHolder>::From(*node.unit)) {
      // An in-memory composite is reached without a visit.
      node.holder = &object->GetValue();
      node.composite = node.holder;
    } else {
      node.composite = Helpers::CastInterface<View::CompositeValue>(*node.unit);
      // The composite may still be an in-memory one reached through another unit; with a holder,
      // FindProperty can search its list directly. `holder` is non-null only together with
      // `composite`.
      node.holder = node.composite == nullptr ? nullptr : CompositeValueHolder::From(*node.composite);
    }
    node.cast = true;
  }
  return node.composite;
}

// `find(node, name)` gives the value of the property of that name of the node's composite, or
// null.
template <typename Find>
Resolution ProcessProperty(const Key& key, Node& current, Find& find) {
  Resolution result;
  if (key.Name.empty()) {
    // An empty name stays where it is: AcquireUnit then reads the current unit itself, and
    // EnterNode duplicates the whole node.
    result.unit = current.unit;
    result.copy_current = true;
    return result;
  }
  if (CompositeOf(current) == nullptr) {
    ThrowDeserializerError(Detail::FormatMessageWithNarrowArgument(
                               Text(Common::Texts::kLyxDeserializerNotComposite), PathOf(current)),
                           current.unit, "ProcessProperty", 313);
  }
  // The lookup is passed in by the caller; a null from it means that the composite lacks the
  // property, as the kind of the unit was settled just above.
  const View::Unit* found = find(current, key.Name);
  if (found == nullptr) {
    ThrowDeserializerError(Detail::FormatMessageWithTwoNarrowArguments(
                               Text(Common::Texts::kLyxDeserializerPropertyMissing), key.Name, PathOf(current)),
                           current.unit, "ProcessProperty", 326);
  }
  result.unit = found;
  result.property = true;
  return result;
}

// Null stands both for a missing unit and for one that is no array, so callers need a single
// check.
const View::ArrayValue* AsArray(const View::Unit* unit) {
  if (unit == nullptr) return nullptr;
  if (const auto* object = Object<ArrayValueHolder>::From(*unit)) return &object->GetValue();
  return Helpers::CastInterface<View::ArrayValue>(*unit);
}

Resolution ProcessContainer(const Node& current) {
  const View::ArrayValue* array = AsArray(current.unit);
  if (array == nullptr) {
    ThrowDeserializerError(Detail::FormatMessageWithNarrowArgument(
                               Text(Common::Texts::kLyxDeserializerNotContainer), PathOf(current)),
                           current.unit, "ProcessContainer", 295);
  }
  Resolution result;
  // The node stays on the array's own unit; the size goes along as its count, and SetNode starts
  // the cursor at 0.
  result.unit = current.unit;
  result.count = array->Size();
  return result;
}

Resolution ProcessContainerItem(Node& current) {
  const View::ArrayValue* array = AsArray(current.unit);
  if (array == nullptr) {
    ThrowDeserializerError(Detail::FormatMessageWithNarrowArgument(
                               Text(Common::Texts::kLyxDeserializerNotContainer), PathOf(current)),
                           current.unit, "ProcessContainerItem", 336);
  }
  // The cursor moves on before the lookup, also when the element is missing.
  const uint64_t index = current.cursor++;
  GetOneUnit element;
  if (const ArrayValueHolder* holder = ArrayValueHolder::From(*array)) {
    // An empty slot leaves `found` null and is reported as a missing element, just like an index
    // past the end.
    if (index < holder->Elements().size()) element.found = holder->Elements()[index].get();
  } else if (index < array->Size()) {
    array->At(index, element);
  }
  if (element.found == nullptr) {
    ThrowDeserializerError(Detail::FormatMessageWithPathAndIndex(
                               Text(Common::Texts::kLyxDeserializerElementMissing), PathOf(current), index),
                           current.unit, "ProcessContainerItem", 350);
  }
  Resolution result;
  result.unit = element.found;
  return result;
}

// The current unit when it carries `mark` with the key's name as its text.
Resolution ProcessIfMarked(const Key& key, const Node& current, const StaticName& mark, uint32_t text_key,
                           const char* function, uint32_t line) {
  const View::Unit* found = nullptr;
  if (current.unit != nullptr) {
    // The names of these steps are ASCII.
    const std::string_view name = key.Name;
    // Matching on the text as well as the trait's name lets a unit carry several marks of one
    // kind: the walk goes on until one reads as the key's name. A unit marked only with another
    // name fails, although the trait is there.
    found = FindTrait(*current.unit, mark, [name](const View::Unit& value) { return ReadsAsAscii(value, name); });
  }
  if (found == nullptr) {
    ThrowDeserializerError(Detail::FormatMessageWithNarrowArgument(Text(text_key), PathOf(current)), current.unit,
                           function, line);
  }
  Resolution result;
  result.unit = current.unit;
  return result;
}

bool SameTraitName(const StaticName& name, const StaticName& wanted) {
  return name.GetText() == wanted.GetText() || CompareNames(name, wanted) == 0;
}

// ProcessIfMarked for an optional's name, which also takes the flag traits and the mark
// "IsRecursive" in the same walk over a few traits of an in-memory unit.
Resolution ProcessIfOptional(const Key& key, const Node& current) {
  // Beyond the walk limit, or for a unit that is not in memory, the general step is used. It
  // leaves marks_known false, and the flag and value steps then search the traits themselves.
  const TraitsHolder* holder = current.unit == nullptr ? nullptr : TraitsHolder::From(current.unit->GetTraits());
  if (holder == nullptr || holder->Count() > kTraitsWalked) {
    return ProcessIfMarked(key, current, Names::kIsOptionalTrait, Common::Texts::kLyxDeserializerNotOptional,
                           "ProcessIfOptional", 424);
  }
  Resolution result;
  const View::Unit* mark = nullptr;
  // In name order, so each name's first trait is met first.
  for (auto c = holder->Begin(); c; c.Next()) {
    const StaticName& name = (*c).GetName();
    const View::Unit& value = (*c).GetValue();
    if (SameTraitName(name, Names::kIsOptionalTrait)) {
      // Only a mark whose text is the key's name counts; other "IsOptional" marks are passed over
      // and the walk continues.
      if (mark == nullptr && ReadsAsAscii(value, key.Name)) mark = &value;
    } else if (SameTraitName(name, kIsNullTrait)) {
      // Keeping the first value matches what FindTrait would return for the same name.
      if (result.is_null == nullptr) result.is_null = &value;
    } else if (SameTraitName(name, kIsInitTrait)) {
      if (result.is_init == nullptr) result.is_init = &value;
    } else if (SameTraitName(name, Names::kIsRecursiveTrait)) {
      result.recursive = true;
    }
  }
  // Flags met on the way do not make up for a missing mark: the result is dropped with the throw.
  if (mark == nullptr) {
    ThrowDeserializerError(Detail::FormatMessageWithNarrowArgument(Text(Common::Texts::kLyxDeserializerNotOptional),
                                                                   PathOf(current)),
                           current.unit, "ProcessIfOptional", 424);
  }
  result.unit = current.unit;
  result.marks_known = true;
  return result;
}

Resolution ProcessTraitValue(const Node& current, const StaticName& trait) {
  const View::Unit* found = current.unit == nullptr ? nullptr : FindTrait(*current.unit, trait);
  // The new position is the value unit of the trait, so a Read of this key reads the trait's
  // value. The error names the trait looked for, which need not be the key's name.
  if (found == nullptr) {
    ThrowDeserializerError(Detail::FormatMessageWithTwoNarrowArguments(
                               Text(Common::Texts::kLyxDeserializerTraitMissing), trait.GetView(), PathOf(current)),
                           current.unit, "ProcessTraitValue", 382);
  }
  Resolution result;
  result.unit = found;
  return result;
}

Resolution ProcessOptionalValue(const Node& current) {
  Resolution result;
  result.unit = current.unit;
  // Without the recursive mark the optional and its value share one unit. With it the value sits
  // one level down in a property, and a missing property throws from GetProperty.
  if (current.unit != nullptr && FindTrait(*current.unit, Names::kIsRecursiveTrait) != nullptr) {
    result.unit = &Util::GetProperty(*current.unit, Names::kValueProperty).GetValue();
  }
  return result;
}

// Turns a key into a unit for both AcquireUnit and EnterNode. Step names are tried first and
// anything else is a property; failures are thrown, and no node is pushed here.
template <typename Find>
Resolution DispatchStep(const Key& key, Node& current, Find& find) {
  const Step* step = GetStepTable().Find(key.Name);
  if (step == nullptr) return ProcessProperty(key, current, find);
  switch (step->kind) {
    case StepKind::kProperty:
      return ProcessProperty(key, current, find);
    case StepKind::kContainer:
      return ProcessContainer(current);
    case StepKind::kContainerItem:
      return ProcessContainerItem(current);
    case StepKind::kIfReference:
      return ProcessIfMarked(key, current, Names::kIsReferenceTrait, Common::Texts::kLyxDeserializerNotReference,
                             "ProcessIfReference", 366);
    case StepKind::kTraitValue:
      // Only the null and init flags were gathered when the optional was entered, so other trait
      // steps search as usual.
      if (current.marks_known && (step->trait == &kIsNullTrait || step->trait == &kIsInitTrait)) {
        const View::Unit* flag = step->trait == &kIsNullTrait ? current.is_null : current.is_init;
        // Without the flag the general step makes its failure.
        if (flag != nullptr) {
          Resolution result;
          result.unit = flag;
          return result;
        }
      }
      return ProcessTraitValue(current, *step->trait);
    case StepKind::kPointerValue: {
      Resolution result;
      result.unit = current.unit;
      return result;
    }
    case StepKind::kPolymorphObject: {
      // Without the polymorphic mark the name is an ordinary field, so a composite may have a
      // property called like this step.
      if (current.unit == nullptr || FindTrait(*current.unit, Names::kIsPolymorphTrait) == nullptr) {
        return ProcessProperty(key, current, find);
      }
      Resolution result;
      result.unit = current.unit;
      return result;
    }
    case StepKind::kIfOptional:
      return ProcessIfOptional(key, current);
    case StepKind::kOptionalValue:
      // Saves the search for the recursive mark, whose absence is already known from entering the
      // optional. A recursive one still needs its property looked up.
      if (current.marks_known && !current.recursive) {
        Resolution result;
        result.unit = current.unit;
        return result;
      }
      return ProcessOptionalValue(current);
  }
  return ProcessProperty(key, current, find);
}

// The name and value of a property; an in-memory one is read without a virtual call.
struct NamedValue {
  const StaticName* name;
  const View::Unit* value;
};
NamedValue NameAndValue(const View::Property& property) {
  // Both pointers lead into the property and hold as long as it does.
  if (const PropertyHolder* held = PropertyHolder::From(property)) return {&held->Name(), &held->Value()};
  return {&property.GetName(), &property.GetValue()};
}

// Whether the NUL-terminated `text` is `name`.
bool SameName(const char* text, const std::string& name) {
  // Field names are short: a loop beats a call.
  for (const char c : name) {
    // A name holding a NUL is no property's.
    if (c == '\0' || *text++ != c) return false;
  }
  // The name is used up here, so the text has to be as well: "Id2" against the name "Id" fails on
  // this line, while "Id" against "Id2" already fails in the loop.
  return *text == '\0';
}

// The place of a node entered with the step `name` from a node at `parent` that had made
// `lookups` property lookups: a property's place follows from its field's position.
uint32_t PlaceOf(uint32_t parent, uint32_t lookups, const std::string& name) {
  const uint32_t first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
  // The parts are shifted so that they mostly fall on different bits. Under parent 0 with no
  // lookups, "Ab" gives 0x00200041 before the multiplication, whose overflow simply wraps. Two
  // fields may share a place: that costs a search, since FindProperty checks the name behind a
  // hint.
  uint32_t h = (parent ^ (lookups << 8) ^ (static_cast<uint32_t>(name.size()) << 20) ^ first) * 0x9e3779b1u;
  // Folds the high bits down so that they count in the modulo by the trail's size.
  return h ^ (h >> 15);
}

// Sets up `node` as a new node; its key is assigned into the storage the slot already has.
void SetNode(Node& node, const View::Unit* unit, const Key& key, uint32_t depth, bool named, uint64_t count,
             uint32_t place) {
  // Slots are reused without being cleared on leaving, so each field that a reader depends on is
  // reset here. One left out would carry over from the last node at this depth.
  node.unit = unit;
  node.cursor = 0;
  node.count = count;
  // Readers' keys mostly carry no meta-information: shares are taken only where a list changes.
  node.key.Name.assign(key.Name);
  node.key.Flags = key.Flags;
  if (node.key.TypeInfo != key.TypeInfo) node.key.TypeInfo = key.TypeInfo;
  if (node.key.FieldInfo != key.FieldInfo) node.key.FieldInfo = key.FieldInfo;
  node.key.IsItem = key.IsItem;
  node.key.Reserved = key.Reserved;
  node.key.ReservedWord = key.ReservedWord;
  // Whether the unit is polymorphic is asked when the node's next key is, once.
  node.is_polymorph = false;
  node.class_id_offered = false;
  node.depth = depth;
  node.named = named;
  // Restarting at 0 makes a reader that asks for the same fields in the same order hit the same
  // trail entries again.
  node.lookups = 0;
  node.place = place;
  node.cast = false;
  node.composite = nullptr;
  node.holder = nullptr;
  node.marks_known = false;
  node.recursive = false;
  node.is_null = nullptr;
  node.is_init = nullptr;
}

// The value of `unit` as T, an in-memory unit's read without a visit.
template <typename T>
auto ValueOf(const View::Unit& unit) {
  // Scalars come back by value, the other types as a pointer into the unit, which callers copy
  // from while the tree stands. A unit that is not held as exactly T is left to GetValue below.
  if constexpr (std::is_same_v<Util::Detail::ValueTagOfT<T>, Util::Detail::ScalarValueTag>) {
    if (const auto* object = Object<ScalarValueHolder<T>>::From(unit)) return object->GetValue().Get();
  } else {
    if (const auto* object = Object<ComplexValueHolder<T>>::From(unit)) return &object->GetValue().Get();
  }
  return Util::GetValue<T>(unit);
}

}  // namespace

LYXDeserializer::LYXDeserializer(const View::Unit* root, uint64_t default_version,
                                 const Construction::UnitFactory& factory)
    : root_(root), default_version_(default_version), factory_(&factory) {
  // Marks the entries as holding no position yet. FindProperty checks a hint against the size and
  // the name, so even a composite large enough to contain this index is read correctly.
  trail_.fill(kNoIndex);
  // The cast picks the address of the interface part of the object; whoever asks by this name gets
  // a pointer of that type back.
  RegisterInterface(Names::kLyxAwareDeserializerType, static_cast<LyxAwareDeserializer*>(this));
}

LYXDeserializer::~LYXDeserializer() = default;

Node& LYXDeserializer::PushSlot() {
  // depth_ counts the slots in use and the size of the stack those made so far. Leaving a node
  // lowers only the former, so a slot is made once and its key's storage serves later nodes.
  if (depth_ == stack_.size()) stack_.emplace_back();
  return stack_[depth_++];
}

const View::Unit* LYXDeserializer::TakeProbe(const Key& key) {
  if (probe_.node == nullptr || depth_ == 0) return nullptr;
  // Steps such as an optional's stay on one unit at a greater depth, so the unit alone does not
  // identify the node. A probe that does not match is kept: after HasKey("A"), reading "B" first
  // still leaves the probe for "A".
  if (probe_.node != Back().unit || probe_.depth != depth_) return nullptr;
  if (probe_.text != nullptr ? !SameName(probe_.text, key.Name) : probe_.name != key.Name) return nullptr;
  // Used once: the next read of the same name searches again.
  probe_.node = nullptr;
  return probe_.unit;
}

const View::Unit* LYXDeserializer::FindProperty(Node& node, const std::string& name, const char** text) {
  const View::CompositeValue* composite = CompositeOf(node);
  if (composite == nullptr) return nullptr;
  const CompositeValueHolder* holder = node.holder;
  if (holder == nullptr) {
    GetPropertyValue property;
    // The borrowed name points into `name` and is needed only during the call. `text` is left as
    // it was on this route, which tells HasKey to keep a copy of the name.
    composite->FindNamed(StaticName::Borrowing(name.c_str()), property);
    return property.found;
  }
  const CompositeValueHolder::PropertyList& properties = holder->Properties();
  // Counts misses too, so an absent optional field does not shift the places of the fields after
  // it from one object to the next.
  const uint32_t lookup = node.lookups++;
  // Objects of one shape share their places. The items of an array have equal parent places and
  // names, so when the second field of item 0 is found at index 5, the second lookup in item 1
  // tries index 5 first.
  uint16_t* hint = &trail_[(node.place + lookup * 0x9e3779b9u) % kTrailSize];
  if (*hint < properties.size()) {
    const NamedValue guess = NameAndValue(*properties[*hint]);
    const char* guess_text = guess.name->GetText();
    // The name decides, not the hint, so a stale or colliding hint only leads to the search below.
    if (SameName(guess_text, name)) {
      if (text != nullptr) *text = guess_text;
      return guess.value;
    }
  }
  // Binary search by the names' bytes.
  const StaticName wanted = StaticName::Borrowing(name.c_str());
  // Finds the first name not less than the wanted one, which needs the list sorted by the names'
  // bytes. With A, C, D and C wanted, the middle is 1 (last becomes 1), then 0 (first becomes 1),
  // and the search ends at index 1.
  size_t first = 0;
  size_t last = properties.size();
  while (first < last) {
    const size_t middle = first + (last - first) / 2;
    if (CompareNames(*NameAndValue(*properties[middle]).name, wanted) < 0) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  // A name beyond the last one ends here, before the list is indexed.
  if (first == properties.size()) return nullptr;
  const NamedValue found = NameAndValue(*properties[first]);
  // The search stops at the next greater name when the wanted one is absent: B in A, C, D lands on
  // C.
  if (CompareNames(*found.name, wanted) != 0) return nullptr;
  // Larger positions do not fit the entry and would be cut to a wrong one; such a property is
  // searched for each time.
  if (first < kNoIndex) *hint = static_cast<uint16_t>(first);
  if (text != nullptr) *text = found.name->GetText();
  return found.value;
}

const View::Unit& LYXDeserializer::AcquireUnit(const Key& key) {
  // With no node entered the root is the answer and the key is not looked at. Otherwise a property
  // just found by HasKey is taken first, and only then is the key resolved.
  const View::Unit* unit = root_;
  if (depth_ != 0) {
    unit = TakeProbe(key);
    if (unit == nullptr) {
      auto find = [this](Node& node, const std::string& name) { return FindProperty(node, name, nullptr); };
      unit = DispatchStep(key, Back(), find).unit;
    }
  }
  // Catches a null root, and a null unit passed on from a node entered on one.
  if (unit == nullptr) ThrowPlainError(Common::Texts::kLyxDeserializerUnitMissing, "AcquireUnit", 527);
  return *unit;
}

template <typename T>
LYXDeserializer& LYXDeserializer::ReadScalar(const Key& key, T& value) {
  // Assigned last, after both the lookup and the conversion, so a read that throws leaves the
  // field at the value it had.
  value = ValueOf<T>(AcquireUnit(key));
  return *this;
}

LYXDeserializer& LYXDeserializer::Read(const Key& key, bool& value) { return ReadScalar(key, value); }
LYXDeserializer& LYXDeserializer::Read(const Key& key, unsigned char& value) { return ReadScalar(key, value); }
LYXDeserializer& LYXDeserializer::Read(const Key& key, unsigned int& value) { return ReadScalar(key, value); }
LYXDeserializer& LYXDeserializer::Read(const Key& key, double& value) { return ReadScalar(key, value); }
LYXDeserializer& LYXDeserializer::Read(const Key& key, unsigned long long& value) { return ReadScalar(key, value); }
LYXDeserializer& LYXDeserializer::Read(const Key& key, int& value) { return ReadScalar(key, value); }
LYXDeserializer& LYXDeserializer::Read(const Key& key, long long& value) { return ReadScalar(key, value); }
LYXDeserializer& LYXDeserializer::Read(const Key& key, short& value) { return ReadScalar(key, value); }
LYXDeserializer& LYXDeserializer::Read(const Key& key, unsigned short& value) { return ReadScalar(key, value); }

LYXDeserializer& LYXDeserializer::Read(const Key& key, Common::Guid& value) {
  // The pointer leads into the tree being read; the assignment makes the caller's own copy.
  value = *ValueOf<Common::Guid>(AcquireUnit(key));
  return *this;
}

LYXDeserializer& LYXDeserializer::Read(const Key& key, Common::Error& value) {
  value = *ValueOf<Common::Error>(AcquireUnit(key));
  return *this;
}

LYXDeserializer& LYXDeserializer::Read(const Key& key, Common::String& value) {
  value = *ValueOf<Common::String>(AcquireUnit(key));
  return *this;
}

LYXDeserializer& LYXDeserializer::Read(const Key& key, std::string& value) {
  const Common::String* text = ValueOf<Common::String>(AcquireUnit(key));
  std::string narrow;
  // Converts up to the first NUL, so a text of `a`, NUL, `b` is read as "a". The result is built
  // aside and swapped in, so a failure before the swap leaves `value` unchanged.
  Common::Utf16ToUtf8(narrow, text->c_str(), Common::kUpToNul);
  value.swap(narrow);
  return *this;
}

LYXDeserializer& LYXDeserializer::Read(const Key& key, std::vector<unsigned char>& value) {
  value = *ValueOf<ByteArray>(AcquireUnit(key));
  return *this;
}

LYXDeserializer& LYXDeserializer::Read(const Key& key, ::Serialization::SharedBlob& value) {
  const ByteArray* bytes = ValueOf<ByteArray>(AcquireUnit(key));
  ::Serialization::SharedBlob blob;
  // An empty array gives a default blob without an allocation, and the assignment below still
  // replaces what `value` held.
  if (!bytes->empty()) {
    blob.Data.reset(new unsigned char[bytes->size()]);
    std::copy(bytes->begin(), bytes->end(), blob.Data.get());
    blob.Size = bytes->size();
  }
  value = std::move(blob);
  return *this;
}

::Serialization::Key LYXDeserializer::GetNextKey() {
  if (depth_ == 0) return Key("", false);
  Node& back = Back();
  // Asking does not move the cursor, so the same key is offered until an item step is taken.
  if (back.cursor < back.count) return Key(Names::kItem, false);
  if (!back.class_id_offered) {
    // Set before the search, so the class id is offered at most once per node, and merely asking
    // uses it up: the next call returns the node's own key, which tells a reader's loop that there
    // is nothing more.
    back.class_id_offered = true;
    back.is_polymorph = back.unit != nullptr && FindTrait(*back.unit, Names::kIsPolymorphTrait) != nullptr;
    if (back.is_polymorph) return Key(Names::kClassId, false);
  }
  return back.key;
}

void LYXDeserializer::EnterNode(const Key& key) {
  if (depth_ == 0) {
    // The root is entered whatever the key's name is, and a null root is accepted here; the
    // failure comes with the first step or read that needs the unit.
    SetNode(PushSlot(), root_, key, 0, false, 0, 0);
    return;
  }
  // Slots are made before the current node is referred to: making one may move the stack.
  if (depth_ == stack_.size()) stack_.emplace_back();
  Node& current = Back();
  Node& next = stack_[depth_];
  const uint32_t depth = current.depth + 1;
  if (const View::Unit* probed = TakeProbe(key)) {
    // A probe is made only for properties, hence named. HasKey has already counted its lookup, as
    // the route below has by the time it gets here, so both give the node the same place.
    SetNode(next, probed, key, depth, true, 0, PlaceOf(current.place, current.lookups, key.Name));
    ++depth_;
    return;
  }
  auto find = [this](Node& node, const std::string& name) { return FindProperty(node, name, nullptr); };
  // Throws before depth_ is raised, so a failed step leaves the reader at the current node. An
  // item step has moved that node's cursor by then.
  const Resolution resolved = DispatchStep(key, current, find);
  if (resolved.copy_current) {
    // The copy takes the cursor, the count and the optional's marks along, but progress made in it
    // does not come back to the original on leaving. Its depth has to be set for PathOf, and it
    // adds no name to the path.
    next = current;
    next.depth = depth;
    next.named = false;
    ++depth_;
    return;
  }
  SetNode(next, resolved.unit, key, depth, resolved.property, resolved.count,
          PlaceOf(current.place, current.lookups, key.Name));
  // After SetNode, because that clears the marks.
  if (resolved.marks_known) {
    next.marks_known = true;
    next.recursive = resolved.recursive;
    next.is_null = resolved.is_null;
    next.is_init = resolved.is_init;
  }
  ++depth_;
}

void LYXDeserializer::LeaveNode(const Key&) {
  // The key is not checked against the node, and leaving with no node entered does nothing.
  if (depth_ != 0) --depth_;
}

uint64_t LYXDeserializer::GetSubjectVersion() {
  if (depth_ == 0) return default_version_;
  const Node& back = Back();
  if (back.unit == nullptr) {
    ThrowPlainError(Common::Texts::kLyxDeserializerVersionUnitMissing, "GetSubjectVersion", 711);
  }
  // Only the current unit is asked: a version on an enclosing unit is not inherited, and without
  // the trait the default applies. A trait whose value does not read as this type also gives the
  // default.
  const View::Unit* version = FindTrait(*back.unit, Names::kVersionTrait);
  if (version == nullptr) return default_version_;
  return Util::GetValueOr<unsigned long long>(*version, default_version_);
}

bool LYXDeserializer::HasKey(const Key& key) {
  // True here means that the read has to decide: at the root, for an empty name and for step names
  // nothing is looked up, so a step may still fail when taken.
  if (depth_ == 0 || key.Name.empty() || GetStepTable().Find(key.Name) != nullptr) return true;
  Node& back = Back();
  // A unit that is no composite also answers true, so the read that follows raises its error
  // instead of the field passing for absent.
  if (CompositeOf(back) == nullptr) return true;
  const View::Unit* unit = back.unit;
  const char* text = nullptr;
  const View::Unit* found = FindProperty(back, key.Name, &text);
  if (found == nullptr) return false;
  // The read that follows takes the property from here instead of searching again.
  probe_.node = unit;
  probe_.depth = depth_;
  // Points to the property's own name text, which lasts as long as the tree. Without it the name
  // is copied, because the caller's key may be gone by the time of the read.
  probe_.text = text;
  if (text == nullptr) probe_.name = key.Name;
  probe_.unit = found;
  return true;
}

std::unique_ptr<Construction::Unit> LYXDeserializer::CopyUnit(const Key& key) {
  const View::Unit& unit = AcquireUnit(key);
  // Null therefore means only "marked as empty"; a unit that cannot be found has already thrown in
  // AcquireUnit.
  if (Util::HasTrait(unit, Names::kIsEmptyTrait)) return nullptr;
  return Util::Copy(unit, *factory_);
}

void LYXDeserializer::ReadUnit(const Key& key, std::unique_ptr<Construction::Unit>& holder) {
  std::unique_ptr<Construction::Unit> result = CopyUnit(key);
  // The copy is complete before the holder is touched. The two pointers are equal only when both
  // are null, and then there is nothing to replace.
  if (result.get() != holder.get()) holder = std::move(result);
}

void LYXDeserializer::ReadUnit(const Key& key, std::shared_ptr<Construction::Unit>& holder) {
  // Only this holder is pointed to the new copy; others sharing the old unit keep it.
  holder = std::shared_ptr<Construction::Unit>(CopyUnit(key));
}

void LYXDeserializer::ReadUnit(const Key& key, std::shared_ptr<const View::Unit>& holder) {
  holder = std::shared_ptr<const View::Unit>(CopyUnit(key));
}

const View::Unit* LYXDeserializer::PeekUnit(const Key& key) {
  const View::Unit& unit = AcquireUnit(key);
  return Util::HasTrait(unit, Names::kIsEmptyTrait) ? nullptr : &unit;
}

const Construction::UnitFactory& LYXDeserializer::GetUnitFactory() { return *factory_; }

std::unique_ptr<::Serialization::Deserializer> CreateDeserializer(const View::Unit* root, uint64_t default_version,
                                                                  const Construction::UnitFactory& factory) {
  // The root and the factory are kept as pointers, not copied, so both have to outlive the
  // deserializer.
  return std::make_unique<LYXDeserializer>(root, default_version, factory);
}

}  // namespace Lyx::Serialization
