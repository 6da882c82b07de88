// A structural hash of unit trees that agrees with unit equality.
#include "enterprise/common/lyx/detail/unit_hash.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_record.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/lyx/value_interfaces.h"

namespace Lyx::Detail {
namespace {

// The finaliser of splitmix64: every input bit reaches every output bit.
uint64_t Mix(uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  return h ^ (h >> 31);
}

// Order matters: Combine(Combine(s, a), b) differs from Combine(Combine(s, b), a).
uint64_t Combine(uint64_t seed, uint64_t value) { return Mix(seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6))); }

uint64_t HashBytes(uint64_t seed, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  uint64_t h = Combine(seed, size);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = Combine(h, word);
  }
  uint64_t tail = 0;
  if (i < size) std::memcpy(&tail, bytes + i, size - i);  // an empty text may have no buffer
  return Combine(h, tail);
}

uint64_t HashText(uint64_t seed, std::string_view text) { return HashBytes(seed, text.data(), text.size()); }

// Kinds seed the hash of their values, so values of different kinds rarely collide.
template <typename T>
uint64_t KindSeed() {
  return Mix(static_cast<uint64_t>(kValueTypeIndexOf<T>) + 1);
}

// A parameter as the error comparison reads it: a UTF-16 text, else an 8-bit text, else the
// number.
uint64_t HashParameter(uint64_t h, const Common::ErrorRecord& record, const char* name) {
  if (const char16_t* wide = record.kind->GetWideParameter(&record, name)) {
    const std::u16string_view text(wide);
    return HashBytes(Combine(h, 1), text.data(), text.size() * sizeof(char16_t));
  }
  if (const char* ascii = record.kind->GetAsciiParameter(&record, name)) return HashText(Combine(h, 2), ascii);
  return Combine(Combine(h, 3), static_cast<uint64_t>(static_cast<int64_t>(record.kind->GetNumberParameter(&record, name))));
}

// The names followed by a comma and their parameters; the text after the last comma is never
// compared, so it is left out here too.
uint64_t HashParameters(uint64_t h, const Common::ErrorRecord& record) {
  const char* names = record.kind->GetParameterNames(&record);
  if (names == nullptr) return Combine(h, 0);
  h = Combine(h, 1);
  std::string_view rest(names);
  std::string name;
  for (size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
    name.assign(rest.substr(0, comma));
    h = HashParameter(HashText(h, name), record, name.c_str());
    rest.remove_prefix(comma + 1);
  }
  return h;
}

// The records from the head inwards up to the first that reads as success (code 0) or the end;
// an error that reads as success hashes as the seed alone.
uint64_t HashError(uint64_t h, const Common::Error& error) {
  for (const Common::ErrorRecord* r = error.GetHead(); r != nullptr && r->code != 0; r = r->reason) {
    h = HashParameters(Combine(h, r->code), *r);
  }
  return h;
}

// Set when a hashed part can equal no other unit: a NaN, or a unit that visits no value.
struct Unmatchable {
  bool seen = false;
};

uint64_t HashUnitIn(const View::Unit& unit, Unmatchable& unmatchable);

class ElementHasher final : public ItemProcessor<const View::Unit> {
 public:
  ElementHasher(uint64_t seed, Unmatchable& unmatchable) : hash(seed), unmatchable_(unmatchable) {}
  bool Process(const View::Unit& element) override {
    hash = Combine(hash, HashUnitIn(element, unmatchable_));
    return false;
  }
  uint64_t hash;

 private:
  Unmatchable& unmatchable_;
};

// Properties are summed, so their order plays no part; a composite holds one per name.
class PropertyHasher final : public ItemProcessor<const View::Property> {
 public:
  explicit PropertyHasher(Unmatchable& unmatchable) : unmatchable_(unmatchable) {}
  bool Process(const View::Property& property) override {
    sum += Combine(HashText(0, property.GetName().GetView()), HashUnitIn(property.GetValue(), unmatchable_));
    return false;
  }
  uint64_t sum = 0;

 private:
  Unmatchable& unmatchable_;
};

// Collects the hash of every trait; the distinct hashes in order then stand for the set.
class TraitHasher final : public ItemProcessor<const View::Trait> {
 public:
  explicit TraitHasher(Unmatchable& unmatchable) : unmatchable_(unmatchable) {}
  bool Process(const View::Trait& trait) override {
    const uint64_t h = Combine(HashText(0, trait.GetName().GetView()), HashUnitIn(trait.GetValue(), unmatchable_));
    if (count_ < few_.size()) {
      few_[count_++] = h;
    } else {
      if (many_.empty()) many_.assign(few_.begin(), few_.end());
      many_.push_back(h);
    }
    return false;
  }

  uint64_t Result() {
    uint64_t* first = many_.empty() ? few_.data() : many_.data();
    uint64_t* last = many_.empty() ? few_.data() + count_ : many_.data() + many_.size();
    std::sort(first, last);
    last = std::unique(first, last);
    uint64_t h = Combine(0, static_cast<uint64_t>(last - first));
    for (const uint64_t* i = first; i != last; ++i) h = Combine(h, *i);
    return h;
  }

 private:
  Unmatchable& unmatchable_;
  std::array<uint64_t, 8> few_{};
  size_t count_ = 0;
  std::vector<uint64_t> many_;
};

class ValueHasher {
 public:
  explicit ValueHasher(Unmatchable& unmatchable) : unmatchable_(unmatchable) {}
  void Visit(const View::NilValue&) {
    visited = true;
    hash = Mix(1);
  }
  template <typename T>
  void Visit(const View::ScalarValue<T>& value) {
    visited = true;
    const T v = value.Get();
    if constexpr (std::is_same_v<T, double>) {
      // +0.0 equals -0.0; a NaN equals nothing, so any hash will do.
      if (std::isnan(v)) unmatchable_.seen = true;
      const double d = v == 0.0 ? 0.0 : (std::isnan(v) ? std::numeric_limits<double>::quiet_NaN() : v);
      hash = Combine(KindSeed<T>(), std::bit_cast<uint64_t>(d));
    } else if constexpr (std::is_signed_v<T>) {
      hash = Combine(KindSeed<T>(), static_cast<uint64_t>(static_cast<int64_t>(v)));
    } else {
      hash = Combine(KindSeed<T>(), static_cast<uint64_t>(v));
    }
  }
  void Visit(const View::ComplexValue<ByteArray>& value) {
    visited = true;
    const ByteArray& bytes = value.Get();
    hash = HashBytes(KindSeed<ByteArray>(), bytes.data(), bytes.size());
  }
  void Visit(const View::ComplexValue<Common::Guid>& value) {
    visited = true;
    const std::array<uint8_t, 16>& bytes = value.Get().Bytes();
    hash = HashBytes(KindSeed<Common::Guid>(), bytes.data(), bytes.size());
  }
  void Visit(const View::ComplexValue<Common::String>& value) {
    visited = true;
    const std::u16string_view text = ::Lyx::Detail::TextOf(value);
    hash = HashBytes(KindSeed<Common::String>(), text.data(), text.size() * sizeof(char16_t));
  }
  void Visit(const View::ComplexValue<Common::Error>& value) {
    visited = true;
    hash = HashError(KindSeed<Common::Error>(), value.Get());
  }
  void Visit(const View::ArrayValue& value) {
    visited = true;
    ElementHasher elements(Combine(Mix(16), value.Size()), unmatchable_);
    value.ForEach(elements);
    hash = elements.hash;
  }
  void Visit(const View::CompositeValue& value) {
    visited = true;
    PropertyHasher properties(unmatchable_);
    value.ForEach(properties);
    hash = Combine(Mix(17), properties.sum);
  }

  // A unit that visits no value equals no other; it keeps this.
  uint64_t hash = 0;
  bool visited = false;

 private:
  Unmatchable& unmatchable_;
};

// The value's hash; `unmatchable` is set when the value can equal no other.
uint64_t HashValueIn(const View::Unit& unit, Unmatchable& unmatchable) {
  ValueHasher value(unmatchable);
  View::Detail::UnitVisitorAdaptor<ValueHasher> reader(value);
  unit.Accept(reader);
  if (!value.visited) unmatchable.seen = true;
  return value.hash;
}

uint64_t WithTraits(uint64_t value, const View::Unit& unit, Unmatchable& unmatchable) {
  TraitHasher traits(unmatchable);
  unit.GetTraits().ForEach(traits);
  return Combine(value, traits.Result());
}

// An in-memory array or composite whose elements or properties are being hashed.
struct HeldFrame {
  const View::Unit* unit;
  const ArrayValueHolder* array;  // else a composite
  const CompositeValueHolder* composite;
  size_t next;
  size_t size;
  // The running hash of the elements, or the sum of the properties' hashes.
  uint64_t hash;
};

HeldFrame FrameOf(const View::Unit& unit) {
  if (const auto* array = Object<ArrayValueHolder>::From(unit)) {
    const size_t size = array->GetValue().Elements().size();
    return {&unit, &array->GetValue(), nullptr, 0, size, Combine(Mix(16), size)};
  }
  const auto& composite = static_cast<const Object<CompositeValueHolder>&>(unit).GetValue();
  return {&unit, nullptr, &composite, 0, composite.Properties().size(), 0};
}

bool IsHeldContainer(const View::Unit& unit) { return unit.InMemoryTag() >= InMemoryTag(ValueTypeIndex::kArray); }

// An in-memory array or composite, hashed as the visits below would hash it, in a loop over
// frames on the heap; every other unit inside goes through HashUnitIn.
uint64_t HashHeldContainer(const View::Unit& root, Unmatchable& unmatchable) {
  std::vector<HeldFrame> frames;
  frames.push_back(FrameOf(root));
  for (;;) {
    HeldFrame& top = frames.back();
    if (top.next == top.size) {
      const uint64_t value = top.array != nullptr ? top.hash : Combine(Mix(17), top.hash);
      const uint64_t done = WithTraits(value, *top.unit, unmatchable);
      frames.pop_back();
      if (frames.empty()) return done;
      HeldFrame& parent = frames.back();
      if (parent.array != nullptr) {
        parent.hash = Combine(parent.hash, done);
      } else {
        const StaticName& name = parent.composite->Properties()[parent.next - 1]->GetName();
        parent.hash += Combine(HashText(0, name.GetView()), done);
      }
      continue;
    }
    const size_t at = top.next++;
    if (top.array != nullptr) {
      const View::Unit& element = *top.array->Elements()[at];
      if (IsHeldContainer(element)) {
        frames.push_back(FrameOf(element));  // `top` is not used after this
        continue;
      }
      top.hash = Combine(top.hash, HashUnitIn(element, unmatchable));
      continue;
    }
    const Construction::Property& property = *top.composite->Properties()[at];
    const View::Unit& value = property.GetValue();
    if (IsHeldContainer(value)) {
      frames.push_back(FrameOf(value));
      continue;
    }
    top.hash += Combine(HashText(0, property.GetName().GetView()), HashUnitIn(value, unmatchable));
  }
}

uint64_t HashUnitIn(const View::Unit& unit, Unmatchable& unmatchable) {
  if (IsHeldContainer(unit)) return HashHeldContainer(unit, unmatchable);
  return WithTraits(HashValueIn(unit, unmatchable), unit, unmatchable);
}

}  // namespace

uint64_t HashUnit(const View::Unit& unit) {
  Unmatchable unmatchable;
  return HashUnitIn(unit, unmatchable);
}

std::optional<uint64_t> HashMatchableValue(const View::Unit& unit) {
  Unmatchable unmatchable;
  const uint64_t hash = HashValueIn(unit, unmatchable);
  if (unmatchable.seen) return std::nullopt;
  return hash;
}

}  // namespace Lyx::Detail
