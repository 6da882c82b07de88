// A stand-in for the host's machine information (service 145), for tests: it answers the
// record a test sets (by default empty, the flag clear), or an error the test switches on, and
// counts its calls. Not part of what a real host gives the module. Header-only; any thread.
//
//   PlatformStandin::MachineInformationStandin machine;
//   machine.SetFlag(true);
//   component.Offer<MachineManagement::Information>(&machine);
//   services.Register(145, &component);
#pragma once
#include <cstddef>
#include <mutex>

#include "core/common/error.h"
#include "platform/machine_information.h"

namespace PlatformStandin {

class MachineInformationStandin final : public MachineManagement::Information {
 public:
  void SetRecord(const MachineManagement::MachineInformation& record) {
    std::lock_guard<std::mutex> hold(lock_);
    record_ = record;
  }
  // Sets or clears bit 0 of the record's Flags; the other bits stay.
  void SetFlag(bool flag) {
    std::lock_guard<std::mutex> hold(lock_);
    record_.Flags = flag ? (record_.Flags | MachineManagement::kMachineFlag)
                         : (record_.Flags & ~MachineManagement::kMachineFlag);
  }
  // From now on every call returns `error` and leaves the record as it came; an error whose
  // head code is 0 stops that.
  void FailWith(const Common::Error& error) {
    std::lock_guard<std::mutex> hold(lock_);
    error_ = error;
  }
  size_t Calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }

  Common::Error GetMachineInformation(MachineManagement::MachineInformation& record) override {
    std::lock_guard<std::mutex> hold(lock_);
    ++calls_;
    if (error_.GetCode() != 0) return error_;
    record = record_;
    return Common::Error();
  }

 private:
  mutable std::mutex lock_;
  MachineManagement::MachineInformation record_;
  Common::Error error_;
  size_t calls_ = 0;
};

}  // namespace PlatformStandin
