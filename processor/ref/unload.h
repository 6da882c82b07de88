// What the runtime does when the module is unloaded.
#pragma once
#include <cstddef>

namespace Processor::Detail {

// Runs once, after every other file-scope destructor of the module (later calls do nothing):
// when the collector was started, sets the trace level to 6 and collects; then deletes every
// metaclass made and destroys the processor and reference locks. The count of metaclasses
// deleted (0 for a later call). Called directly only by tests.
size_t Unload();

}  // namespace Processor::Detail
