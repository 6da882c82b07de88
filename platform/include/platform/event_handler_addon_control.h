// What tests and the host program ask of the addon of the event-handler addon module (built
// from platform/event_handler_addon/), found through the addon's cast operation by the type
// name "PN15PlatformStandin24EventHandlerAddonControlE". Not part of what a real host gives the
// module. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PlatformStandin {

class EventHandlerAddonControl {
 public:
  // One line per call its handlers got, oldest first: the operation, the event's URI, its
  // archive and location credentials as "user:password", and its attributes as "key=value",
  // blank-separated ("SliceCreated file:/b/ au:ap lu:lp StreamPath=/s"); "Finalize" alone.
  virtual std::vector<std::string> Records() const = 0;
  virtual void ClearRecords() = 0;
  // From now on `operation` (an event name or "Finalize") records its call, then throws a
  // Common::Error of `code`; 0 stops that.
  virtual void FailOn(const std::string& operation, uint32_t code) = 0;
  // While true, the addon's factory gives no handler.
  virtual void SetEmpty(bool empty) = 0;
  // How often the addon's factory was asked.
  virtual size_t FactoryCalls() const = 0;

 protected:
  ~EventHandlerAddonControl() = default;
};

}  // namespace PlatformStandin
