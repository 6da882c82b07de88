// Controls of the view unit factory stand-in, for the host program and tests. Not part of what
// a real host gives the module.
//
// The stand-in's factory makes nothing itself: it hands every request to a backing factory
// that the program installs once, before anything is made, and counts what it hands out. A
// test program installs in-memory units as the backing before its tests run.
#pragma once
#include <cstddef>

namespace Lyx::Construction {
class UnitFactory;
}  // namespace Lyx::Construction

namespace PlatformStandin {

// Makes `backing` (which must live until the process exits) the factory behind the view unit
// factory. The first call wins: true when `backing` is now the backing, false when another one
// was installed before. Any thread may call it. Until a backing is installed, a request to
// make a unit ends the process with a message.
bool InstallViewUnitBacking(const Lyx::Construction::UnitFactory& backing);

// How many units (of every kind), traits and properties the view unit factory has made since
// the process started.
struct ViewUnitCounts {
  size_t units = 0;
  size_t traits = 0;
  size_t properties = 0;
};
ViewUnitCounts ViewUnitFactoryCounts();

}  // namespace PlatformStandin
