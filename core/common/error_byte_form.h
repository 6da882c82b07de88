// The error byte form: the parsed record kind, the interned source names of read records, and
// the writer behind Common::Error::Serialize.
//
//   uint32_t size = 0;
//   std::unique_ptr<uint8_t[]> bytes = error.Serialize(size);
//   Common::Error copy = Common::Error::Deserialize(bytes.get(), size);
#pragma once
#include <cstdint>

#include "core/common/detail/byte_sink.h"
#include "core/common/error.h"
#include "core/common/error_record.h"

namespace Common {

// The kind of every record Deserialize builds. It answers exactly the parameters that were
// read, each under its name and type only; "$module" gets no generic answer.
extern const ErrorRecordKind kParsedErrorRecordKind;

// The process-lifetime copy of `text` (the same pointer for every equal text); null for null.
// One mutex guards the set; copies are freed when the module is unloaded. May throw
// std::bad_alloc.
const char* InternFileName(const char* text);

namespace Detail {

// Writes the byte form of `error`'s chain into `sink`. Stops at the first Write the sink
// refuses and returns false; what was written stays in the sink.
bool WriteErrorByteForm(const Error& error, ByteSink& sink);

}  // namespace Detail
}  // namespace Common
