// The unit builder over a unit factory.
#include "enterprise/common/lyx/unit_accumulator.h"

#include <utility>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/assign.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"

namespace Lyx::Util {
namespace {

constexpr uint32_t kNilKind = IndexOf(ValueTypeIndex::kNil);
constexpr uint32_t kArrayKind = IndexOf(ValueTypeIndex::kArray);

// Kinds below this one hold a single value that Assign can overwrite.
constexpr uint32_t kFirstContainerKind = IndexOf(ValueTypeIndex::kArray);

}  // namespace

UnitAccumulator::UnitAccumulator(const Construction::UnitFactory& factory) : factory_(factory) {
  frames_.emplace_back();
}

UnitAccumulator::UnitAccumulator(std::unique_ptr<Construction::Unit> base, const Construction::UnitFactory& factory)
    : factory_(factory) {
  Frame root;
  if (base != nullptr && IsArray(*base)) {
    root.kind = FrameKind::kRootArray;
    root.count = GetArraySize(*base);
  }
  root.unit = base.get();
  root.owned = std::move(base);
  frames_.push_back(std::move(root));
}

UnitAccumulator::~UnitAccumulator() {
  // Units under construction first, then the result nobody took.
  frames_.clear();
  pending_.reset();
}

void UnitAccumulator::PushOwned(FrameKind kind, std::unique_ptr<Construction::Unit> unit, const StaticName& name) {
  Construction::Unit* held = unit.get();
  frames_.push_back(Frame{name, kind, std::move(unit), held, 0, 0, false});
}

void UnitAccumulator::PushBorrowed(FrameKind kind, Construction::Unit* unit, const StaticName& name) {
  frames_.push_back(Frame{name, kind, nullptr, unit, 0, 0, false});
}

template <typename Make>
void UnitAccumulator::Place(Make make) {
  Frame& top = frames_.back();
  if (top.unit == nullptr) {
    top.owned = make();
    top.unit = top.owned.get();
    return;
  }
  const uint32_t kind = GetValueTypeIndex(*top.unit);
  switch (top.kind) {
    case FrameKind::kRoot:
    case FrameKind::kNewProperty:
    case FrameKind::kNewTrait:
    case FrameKind::kNewElement:
      if (kind == kNilKind) {
        // A nil unit stands for a value still to come: the new unit takes its place.
        top.owned = make();
        top.unit = top.owned.get();
        return;
      }
      if (top.kind == FrameKind::kRoot && kind != kArrayKind) return;  // the root already has its value
      PushOwned(FrameKind::kNewElement, make());
      return;
    case FrameKind::kExistingProperty: {
      if (kind == kNilKind) {
        // Set over the existing nil property at this frame's End.
        std::unique_ptr<Construction::Unit> value = make();
        top.kind = FrameKind::kNewProperty;
        top.unit = value.get();
        top.owned = std::move(value);
        return;
      }
      const std::unique_ptr<Construction::Unit> value = make();
      if (kind < kFirstContainerKind) Assign(*top.unit, *value, factory_);
      return;
    }
    case FrameKind::kExistingArray:
    case FrameKind::kRootArray: {
      if (top.next >= top.count) {
        PushOwned(FrameKind::kNewElement, make());
        return;
      }
      Construction::Unit* element = GetArrayElement(*top.unit, top.next);
      ++top.next;
      PushBorrowed(FrameKind::kExistingElement, element);
      const std::unique_ptr<Construction::Unit> value = make();
      if (element != nullptr && GetValueTypeIndex(*element) < kFirstContainerKind) {
        Assign(*element, *value, factory_);
      }
      return;
    }
    case FrameKind::kExistingElement:
      PushOwned(FrameKind::kNewElement, make());
      return;
  }
}

void UnitAccumulator::Nil() {
  Place([&] { return factory_.CreateNil(); });
}
void UnitAccumulator::Bool(bool value) {
  Place([&] { return factory_.CreateBoolean(value); });
}
void UnitAccumulator::Byte(unsigned char value) {
  Place([&] { return factory_.CreateByte(value); });
}
void UnitAccumulator::SByte(signed char value) {
  Place([&] { return factory_.CreateSByte(value); });
}
void UnitAccumulator::Word(unsigned short value) {
  Place([&] { return factory_.CreateWord(value); });
}
void UnitAccumulator::SWord(short value) {
  Place([&] { return factory_.CreateSWord(value); });
}
void UnitAccumulator::DWord(unsigned int value) {
  Place([&] { return factory_.CreateDWord(value); });
}
void UnitAccumulator::SDWord(int value) {
  Place([&] { return factory_.CreateSDWord(value); });
}
void UnitAccumulator::QWord(unsigned long long value) {
  Place([&] { return factory_.CreateQWord(value); });
}
void UnitAccumulator::SQWord(long long value) {
  Place([&] { return factory_.CreateSQWord(value); });
}
void UnitAccumulator::Double(double value) {
  Place([&] { return factory_.CreateDouble(value); });
}
void UnitAccumulator::Blob(const ByteArray& value) {
  Place([&] { return factory_.CreateBlob(value); });
}
void UnitAccumulator::Guid(const Common::Guid& value) {
  Place([&] { return factory_.CreateGuid(value); });
}
void UnitAccumulator::String(const Common::String& value) {
  Place([&] { return factory_.CreateString(value); });
}
void UnitAccumulator::Error(const Common::Error& value) {
  Place([&] { return factory_.CreateError(value); });
}

void UnitAccumulator::BeginArray() {
  Frame& top = frames_.back();
  if (top.kind == FrameKind::kRootArray && !top.opened) {
    // The base array is open already. Only its own BeginArray is absorbed: a later one is an
    // element, or an array of arrays would lose its root at the extra End.
    top.opened = true;
    return;
  }
  if (top.kind == FrameKind::kExistingProperty && GetValueTypeIndex(*top.unit) != kNilKind) {
    // Elements overwrite the existing ones in order; a value of another kind has none.
    top.kind = FrameKind::kExistingArray;
    top.count = GetArraySize(*top.unit);
    top.next = 0;
    return;
  }
  Place([&] { return factory_.CreateArray(); });
}

void UnitAccumulator::BeginComposite() {
  Place([&] { return factory_.CreateComposite(); });
}

void UnitAccumulator::Property(const StaticName& name) {
  Construction::Unit* unit = frames_.back().unit;
  // Without an enclosing unit the property has nowhere to go; its End drops it.
  Construction::Property* found = unit != nullptr ? FindProperty(*unit, name) : nullptr;
  if (found != nullptr) {
    PushBorrowed(FrameKind::kExistingProperty, &found->GetValue(), name);
  } else {
    PushOwned(FrameKind::kNewProperty, nullptr, name);
  }
}

void UnitAccumulator::Trait(const StaticName& name) { PushOwned(FrameKind::kNewTrait, nullptr, name); }

void UnitAccumulator::End() {
  Frame closed = std::move(frames_.back());
  frames_.pop_back();
  if (closed.kind == FrameKind::kRoot || closed.kind == FrameKind::kRootArray) {
    pending_ = std::move(closed.owned);
    frames_.emplace_back();  // the popped frame's room is still reserved
    return;
  }
  Construction::Unit* parent = frames_.back().unit;
  switch (closed.kind) {
    case FrameKind::kNewProperty:
      // A property that got no value, or has no composite to go into, is dropped.
      if (parent != nullptr && closed.owned != nullptr) {
        AddProperty(*parent, closed.name, std::move(closed.owned), factory_);
      }
      return;
    case FrameKind::kNewTrait:
      if (parent != nullptr && closed.owned != nullptr)
        AddTrait(*parent, closed.name, std::move(closed.owned), factory_);
      return;
    case FrameKind::kNewElement:
      if (parent != nullptr) AppendArrayElement(*parent, std::move(closed.owned));
      return;
    case FrameKind::kRoot:
    case FrameKind::kRootArray:
    case FrameKind::kExistingProperty:
    case FrameKind::kExistingArray:
    case FrameKind::kExistingElement:
      return;  // borrowed units stay in their tree
  }
}

std::unique_ptr<Construction::Unit> UnitAccumulator::Result() { return std::move(pending_); }

}  // namespace Lyx::Util
