// The unit builder over a unit factory: builds a new tree, or lays what it is told over an
// existing base unit.
//
//   Lyx::Util::UnitAccumulator accumulator(factory);
//   accumulator.String(u"a");
//   accumulator.End();
//   std::unique_ptr<Lyx::Construction::Unit> unit = accumulator.Result();  // "a"
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit_builder.h"

namespace Lyx::Util {

// Keeps a stack of open units, innermost on top, never empty. Each value operation makes its
// unit with the factory of its kind. A value for a root that already holds a value other than
// nil or an array is ignored; a nil root, or a nil value of an existing property, is replaced by
// the next value. Each End that closes the root makes it the pending result, replacing one that
// was still waiting, and opens a fresh root.
//
// Over a base unit, a property the base already has is assigned in place (Lyx::Util::Assign), a
// missing one is added, and an existing array is overwritten element by element, then extended.
//
// Raises nothing of its own; errors of the factory, of Assign (0xfa0011 for a value of another
// kind than the existing one) and of FindProperty (Property on a unit that is not a composite)
// pass through, with the frames pushed before the throw kept. A builder that threw is to be
// abandoned; destroying it releases every unit it owns. Not for concurrent use.
class UnitAccumulator final : public UnitBuilder {
 public:
  // A new tree: one root frame without a unit.
  explicit UnitAccumulator(const Construction::UnitFactory& factory);
  // Takes `base` over (may be null); an array base is overwritten element by element.
  UnitAccumulator(std::unique_ptr<Construction::Unit> base, const Construction::UnitFactory& factory);
  // Deletes every unit under construction and the pending result.
  ~UnitAccumulator() override;

  void Nil() override;
  void Bool(bool value) override;
  void Byte(unsigned char value) override;
  void SByte(signed char value) override;
  void Word(unsigned short value) override;
  void SWord(short value) override;
  void DWord(unsigned int value) override;
  void SDWord(int value) override;
  void QWord(unsigned long long value) override;
  void SQWord(long long value) override;
  void Double(double value) override;
  void Blob(const ByteArray& value) override;
  void Guid(const Common::Guid& value) override;
  void String(const Common::String& value) override;
  void Error(const Common::Error& value) override;
  void BeginArray() override;
  void BeginComposite() override;
  void Property(const StaticName& name) override;
  void Trait(const StaticName& name) override;
  void End() override;
  std::unique_ptr<Construction::Unit> Result() override;

  // The number of open frames, the root's included: at least 1.
  size_t Depth() const { return frames_.size(); }

 private:
  enum class FrameKind : uint32_t {
    kRoot = 0,
    kNewProperty = 1,
    kExistingProperty = 2,
    kExistingArray = 3,
    kNewTrait = 4,
    kNewElement = 5,
    kExistingElement = 6,
    kRootArray = 7,
  };

  // `unit` is `owned` for the kinds that own their unit, else borrowed from the tree below.
  // `count` and `next` serve the array kinds: the existing elements and the next one to be
  // overwritten. `opened` marks a root array whose own BeginArray was absorbed.
  struct Frame {
    StaticName name;
    FrameKind kind = FrameKind::kRoot;
    std::unique_ptr<Construction::Unit> owned;
    Construction::Unit* unit = nullptr;
    uint64_t count = 0;
    uint64_t next = 0;
    bool opened = false;
  };

  // Places a new unit made by `make` (called at most once) by the rules of the value
  // operations.
  template <typename Make>
  void Place(Make make);
  void PushOwned(FrameKind kind, std::unique_ptr<Construction::Unit> unit, const StaticName& name = StaticName());
  void PushBorrowed(FrameKind kind, Construction::Unit* unit, const StaticName& name = StaticName());

  const Construction::UnitFactory& factory_;
  std::vector<Frame> frames_;
  std::unique_ptr<Construction::Unit> pending_;
};

}  // namespace Lyx::Util
