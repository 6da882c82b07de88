// Operational context library: the host's object for the operation the process carries out,
// and the handler through which the host cancels it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/string.h"
#include "platform/api.h"

namespace Core {

class Progress;

// Installed in a context by whoever carries out its operation; the host calls it on any thread.
class PLATFORM_API OperationalHandler {
 public:
  OperationalHandler() = default;
  OperationalHandler(const OperationalHandler&) = delete;
  OperationalHandler& operator=(const OperationalHandler&) = delete;

  // The operation is to be cancelled for `reason`.
  virtual Common::Error Cancel(const Common::Error& reason) = 0;
  // The host's wake-up call; the module answers success and does nothing.
  virtual Common::Error Wake() = 0;
  virtual ~OperationalHandler() = default;
};

// Owned by the host; the module holds it by pointer only. Any thread.
class PLATFORM_API OperationalContext {
 public:
  // 8-bit keys in byte order, UTF-16 values: the module's string maps.
  using StringMap = std::map<std::string, Common::String>;

  OperationalContext(const OperationalContext&) = delete;
  OperationalContext& operator=(const OperationalContext&) = delete;

  // Puts `request` to whoever started the operation and blocks until answered; success lets
  // `code` and `answer` be used. A CancelQuery from another thread withdraws it.
  virtual Common::Error Query(const StringMap& request, uint32_t& code, StringMap& answer) = 0;
  // Withdraws a pending Query; nothing when none is pending.
  virtual void CancelQuery() = 0;
  // The host's own bookkeeping; the module never calls it.
  virtual void Touch() = 0;
  virtual void SetProgress(const Progress& progress) = 0;
  // An empty pointer removes the handler. The context may hold it weakly.
  virtual void SetHandler(std::shared_ptr<OperationalHandler> handler) = 0;
  // Adds the operation's string values to `values` (an entry of the same key is replaced).
  virtual void GetStringMap(StringMap& values) = 0;

 protected:
  OperationalContext() = default;
  virtual ~OperationalContext() = default;
};

}  // namespace Core

// With `selector` 1, writes the process's operational context into `*context` (the same object
// on every thread, alive until the process exits) and returns true. Any other selector, or a
// process without a context: false, `*context` untouched. Any thread may call it.
PLATFORM_API bool GetOperationalContext(Core::OperationalContext** context, int selector);
