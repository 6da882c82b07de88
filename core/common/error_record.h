// Error records: the blocks an error value's chain is made of, and their kinds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/common/string.h"

namespace Common {

struct ErrorRecord;

// The operations of one kind of record, in this order. A kind is a static table; records of
// the kind point at it.
struct ErrorRecordKind {
  // Frees the block.
  void (*Destroy)(ErrorRecord* record);
  // A new block with the same contents, count 1 and no reason; null when memory is exhausted.
  ErrorRecord* (*Clone)(const ErrorRecord* record);
  // The record's text as UTF-16 (empty when it has none).
  void (*GetText)(String& out, const ErrorRecord* record);
  // 0 when the kind has no such number.
  uint64_t (*GetNumberParameter)(const ErrorRecord* record, const char* name);
  // Null when the kind has no such 8-bit text.
  const char* (*GetAsciiParameter)(const ErrorRecord* record, const char* name);
  // Null when the kind has no such UTF-16 text.
  const char16_t* (*GetWideParameter)(const ErrorRecord* record, const char* name);
  // The parameter names, comma-separated, no blanks.
  const char* (*GetParameterNames)(const ErrorRecord* record);

  // The generic answers every kind may fall back to.
  static uint64_t NoNumberParameter(const ErrorRecord* record, const char* name);
  static const char16_t* NoWideParameter(const ErrorRecord* record, const char* name);
  // The module name for "$module", null otherwise.
  static const char* GetModuleParameter(const ErrorRecord* record, const char* name);
};

// The module name every record kind but the parsed one answers for "$module".
inline constexpr const char kModuleName[] = "vesk_backup_command_addon_glxa64_42608";

// One record: a single block of raw bytes, header first, then the kind's trailing data.
// Everything a record owns lies inside its block and is addressed by offsets, so a clone is
// one byte copy. Records reachable from more than one value are never modified.
struct ErrorRecord {
  uint64_t count;  // reference count; changed only through the atomic helpers below
  uint32_t code;   // facility in the high 16 bits, condition in the low 16; never 0
  ErrorRecord* reason;
  const ErrorRecordKind* kind;
  uint64_t location_id;
  const char* file;
  const char* function;
  uint32_t line;
  uint32_t size;  // whole block in bytes; the POSIX kind keeps errno here instead
};

// The header of records with a text. `text` is 0 for none; a value smaller than `size` is an
// offset from the start of the block; anything else is a pointer to a text outside the block
// (inside the loaded text bundle).
struct TextErrorRecord : ErrorRecord {
  uintptr_t text;
};

namespace Detail {

// Resolves a text word of a record (the text field or a parameter slot) to an address.
inline const void* ResolveTextWord(const ErrorRecord* record, uintptr_t word) {
  if (word == 0) return nullptr;
  if (word < record->size) return reinterpret_cast<const char*>(record) + word;
  return reinterpret_cast<const void*>(word);
}

uint64_t AddRecordReference(ErrorRecord* record) noexcept;
// Returns the count before the decrement.
uint64_t DropRecordReference(ErrorRecord* record) noexcept;

// Raw blocks for records. Null when memory is exhausted (or a test made the allocation fail).
void* AllocateRecordBlock(size_t size) noexcept;
void FreeRecordBlock(void* block) noexcept;

// Test hook: when set, it is asked before every record allocation and a true answer makes that
// allocation fail.
using RecordAllocationFailureHook = bool (*)(size_t size);
void SetRecordAllocationFailureHook(RecordAllocationFailureHook hook) noexcept;

// Block copy of `size` bytes with count 1 and no reason; null when memory is exhausted.
ErrorRecord* CloneRecordBlock(const ErrorRecord* record, size_t size) noexcept;

// True when a record keeps `text` by pointer instead of copying it: it lies inside the loaded
// text bundle.
bool KeepTextByPointer(const void* text) noexcept;

}  // namespace Detail

// Built-in kinds.
extern const ErrorRecordKind kPlainErrorRecordKind;
extern const ErrorRecordKind kAsciiTextErrorRecordKind;
extern const ErrorRecordKind kWideTextErrorRecordKind;
extern const ErrorRecordKind kPosixErrorRecordKind;

}  // namespace Common
