// Stand-in view unit factory: one process-wide object that hands every request to the backing
// factory the program installed, and counts what it makes.
//
// The stand-in carries no unit implementation of its own and links nothing of the module: it
// sees units only through the factory interface, whose classes are defined in headers.
#include "platform/lyx_view.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "platform/lyx_view_control.h"

namespace {

using Lyx::Construction::Unit;
using Lyx::Construction::UnitFactory;

// Null until InstallViewUnitBacking sets it. Not owned, so the installed factory must outlive all
// use of this one.
std::atomic<const UnitFactory*> g_backing{nullptr};
// The counters order no other data, so relaxed updates are enough.
std::atomic<size_t> g_units{0};
std::atomic<size_t> g_traits{0};
std::atomic<size_t> g_properties{0};

// Looks the backing factory up anew on each request. Without one there is nothing sensible to
// return, so the program stops with a message instead of handing back a null unit.
const UnitFactory& Backing() {
  const UnitFactory* backing = g_backing.load(std::memory_order_acquire);
  if (backing == nullptr) {
    std::fputs("platform stand-in: the view unit factory has no backing factory installed\n", stderr);
    std::abort();
  }
  return *backing;
}

// Passes the unit through unchanged. The backing factory has already run when this is entered, so
// a creation that throws is not counted, while a null result would be.
std::unique_ptr<Unit> Counted(std::unique_ptr<Unit> unit) {
  g_units.fetch_add(1, std::memory_order_relaxed);
  return unit;
}

// Holds no state of its own, which lets one const object serve all threads as far as this class is
// concerned. It may be handed out before a backing factory is installed; the backing is needed
// from the first Create call on.
class ViewUnitFactory final : public UnitFactory {
 public:
  // The unit creators share one pattern: fetch the backing, forward the value, count the result. A
  // new creator has to go through Counted too, or its units will be missing from the totals.
  std::unique_ptr<Unit> CreateNil() const override { return Counted(Backing().CreateNil()); }
  std::unique_ptr<Unit> CreateBoolean(bool value) const override { return Counted(Backing().CreateBoolean(value)); }
  std::unique_ptr<Unit> CreateByte(unsigned char value) const override { return Counted(Backing().CreateByte(value)); }
  std::unique_ptr<Unit> CreateSByte(signed char value) const override { return Counted(Backing().CreateSByte(value)); }
  std::unique_ptr<Unit> CreateWord(unsigned short value) const override { return Counted(Backing().CreateWord(value)); }
  std::unique_ptr<Unit> CreateSWord(short value) const override { return Counted(Backing().CreateSWord(value)); }
  std::unique_ptr<Unit> CreateDWord(unsigned int value) const override { return Counted(Backing().CreateDWord(value)); }
  std::unique_ptr<Unit> CreateSDWord(int value) const override { return Counted(Backing().CreateSDWord(value)); }
  std::unique_ptr<Unit> CreateQWord(unsigned long long value) const override {
    return Counted(Backing().CreateQWord(value));
  }
  std::unique_ptr<Unit> CreateSQWord(long long value) const override { return Counted(Backing().CreateSQWord(value)); }
  std::unique_ptr<Unit> CreateDouble(double value) const override { return Counted(Backing().CreateDouble(value)); }
  std::unique_ptr<Unit> CreateBlob(const Lyx::ByteArray& value) const override {
    return Counted(Backing().CreateBlob(value));
  }
  std::unique_ptr<Unit> CreateGuid(const Common::Guid& value) const override {
    return Counted(Backing().CreateGuid(value));
  }
  std::unique_ptr<Unit> CreateString(const Common::String& value) const override {
    return Counted(Backing().CreateString(value));
  }
  std::unique_ptr<Unit> CreateError(const Common::Error& value) const override {
    return Counted(Backing().CreateError(value));
  }
  std::unique_ptr<Unit> CreateArray() const override { return Counted(Backing().CreateArray()); }
  std::unique_ptr<Unit> CreateComposite() const override { return Counted(Backing().CreateComposite()); }
  std::unique_ptr<Lyx::View::Trait> CreateTrait(const Lyx::StaticName& name, std::unique_ptr<Unit> value) const override {
    // Ownership of the value moves on to the backing factory. The value is not counted again here;
    // if this factory made it, it was counted as a unit then.
    std::unique_ptr<Lyx::View::Trait> trait = Backing().CreateTrait(name, std::move(value));
    // Counted after the backing returns, so a throwing call leaves the total unchanged. Traits
    // have their own counter and do not add to the units.
    g_traits.fetch_add(1, std::memory_order_relaxed);
    return trait;
  }
  std::unique_ptr<Lyx::Construction::Property> CreateProperty(const Lyx::StaticName& name,
                                                              std::unique_ptr<Unit> value) const override {
    std::unique_ptr<Lyx::Construction::Property> property = Backing().CreateProperty(name, std::move(value));
    // As with traits, reached only once the backing has delivered. A property built around a new
    // double therefore adds one unit and one property.
    g_properties.fetch_add(1, std::memory_order_relaxed);
    return property;
  }
};

// Made on the first call and never destroyed, so it serves every caller until exit.
const ViewUnitFactory& Instance() {
  // The static is initialised once even when several threads arrive together, so all callers get
  // the same address.
  static const ViewUnitFactory* const instance = new ViewUnitFactory();
  return *instance;
}

}  // namespace

// Succeeds whether or not a backing factory is installed, so a caller learns nothing about that
// from the slot. A null slot is ignored.
void GetLyxViewUnitFactory(const UnitFactory** slot) {
  if (slot != nullptr) *slot = &Instance();
}

namespace PlatformStandin {

// The first installation wins and cannot be replaced. Installing A gives true, A again gives true,
// and B afterwards gives false and leaves A in place. The factory is kept by address, so a
// temporary must not be passed.
bool InstallViewUnitBacking(const UnitFactory& backing) {
  const UnitFactory* expected = nullptr;
  // Compares and stores in one step, so of two threads installing different factories exactly one
  // succeeds. The release half publishes the factory's contents to the acquire load in Backing.
  if (g_backing.compare_exchange_strong(expected, &backing, std::memory_order_acq_rel)) return true;
  // After a failed exchange, expected holds the factory already installed, which tells a repeat
  // from a conflict.
  return expected == &backing;
}

// The counters are read one after another, not as one snapshot. Totals that must agree with each
// other should be read while no other thread is creating units.
ViewUnitCounts ViewUnitFactoryCounts() {
  ViewUnitCounts counts;
  counts.units = g_units.load(std::memory_order_relaxed);
  counts.traits = g_traits.load(std::memory_order_relaxed);
  counts.properties = g_properties.load(std::memory_order_relaxed);
  return counts;
}

}  // namespace PlatformStandin
