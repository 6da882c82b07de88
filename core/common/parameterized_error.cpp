// Record kinds with typed parameters.
#include "core/common/parameterized_error.h"

#include <cstring>
#include <string>

namespace Common {
namespace {

using Table = ParameterizedErrorKind::Table;

// Valid only for a record whose kind is the `ops` of a ParameterizedErrorKind table, as Make sets
// it; the cast checks nothing.
const Table& TableOf(const ErrorRecord* record) { return *reinterpret_cast<const Table*>(record->kind); }

// The slots start right behind the header, so slot i lies 8 * i bytes after it. Make writes them
// at the same place, and both must change together.
const uint64_t* Slots(const ErrorRecord* record) {
  return reinterpret_cast<const uint64_t*>(reinterpret_cast<const char*>(record) + sizeof(TextErrorRecord));
}

// The slot of `name` when the kind declares it with `type`, else null.
const uint64_t* FindSlot(const ErrorRecord* record, const char* name, ErrorParameterType type) {
  if (name == nullptr) return nullptr;
  const Table& table = TableOf(record);
  for (size_t i = 0; i < table.count; ++i) {
    if (std::strcmp(table.parameters[i].name, name) != 0) continue;
    // The first entry with the name decides. A type mismatch gives null, so a number is never
    // taken for a text word or the reverse.
    return table.parameters[i].type == type ? Slots(record) + i : nullptr;
  }
  return nullptr;
}

size_t Length(const char* text) { return std::strlen(text); }
size_t Length(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

// Bytes a text takes in the block: none when it is kept by pointer.
template <typename Char>
size_t CopiedBytes(const Char* text) {
  // The extra unit is the terminator: a copied u"ab" takes (2 + 1) * 2 = 6 bytes. PlaceText must
  // apply the same test and the same formula, or the copies would outgrow the block.
  return Detail::KeepTextByPointer(text) ? 0 : (Length(text) + 1) * sizeof(Char);
}

// Stores `text` into the block at `*offset` (or by pointer) and returns its text word.
template <typename Char>
uintptr_t PlaceText(char* block, size_t* offset, const Char* text) {
  if (Detail::KeepTextByPointer(text)) return reinterpret_cast<uintptr_t>(text);
  const size_t bytes = (Length(text) + 1) * sizeof(Char);
  std::memcpy(block + *offset, text, bytes);
  // The word is the offset from the start of the block, not an address, so it does not depend on
  // where the block lies. ResolveTextWord takes the record along with the word to find the text
  // again.
  const uintptr_t word = *offset;
  *offset += bytes;
  return word;
}

}  // namespace

Error ParameterizedErrorKind::Make(uint32_t code, const char16_t* text,
                                   std::initializer_list<ErrorParameterValue> values,
                                   const ErrorLocation& location) const noexcept {
  if (code == 0) return Error();
  // A missing value becomes the number 0 with both text pointers null. The same holds for a value
  // of the wrong type: a number given for a text parameter leaves its text pointer null.
  auto value_at = [&](size_t i) -> ErrorParameterValue {
    return i < values.size() ? values.begin()[i] : ErrorParameterValue(uint64_t{0});
  };
  // UTF-16 texts first (own text, then wide parameters), 8-bit texts last, so every UTF-16
  // copy stays 2-byte aligned.
  const size_t slots_end = sizeof(TextErrorRecord) + table_.count * sizeof(uint64_t);
  // This pass only measures. It must count exactly the texts that the placing passes below store,
  // since PlaceText does not check the block's end.
  size_t size = slots_end + CopiedBytes(text);
  for (size_t i = 0; i < table_.count; ++i) {
    const ErrorParameterValue v = value_at(i);
    if (table_.parameters[i].type == ErrorParameterType::kWide) size += CopiedBytes(v.wide);
    if (table_.parameters[i].type == ErrorParameterType::kAscii) size += CopiedBytes(v.ascii);
  }
  void* raw = Detail::AllocateRecordBlock(size);
  if (raw == nullptr) return Error(Error::GetOutOfMemoryRecord());
  char* block = static_cast<char*>(raw);
  auto* record = reinterpret_cast<TextErrorRecord*>(block);
  *record = TextErrorRecord{};
  record->code = code;
  // The record points into this object, so the kind must outlive every record it makes; a kind
  // with static storage meets that.
  record->kind = &table_.ops;
  record->location_id = location.id;
  record->file = location.file;
  record->function = location.function;
  record->line = location.line;
  // Kept for ParameterizedClone, which has no other way to learn the length of the block.
  record->size = static_cast<uint32_t>(size);

  auto* slots = reinterpret_cast<uint64_t*>(block + sizeof(TextErrorRecord));
  // Offsets grow in placing order. With u"ab", a wide u"x" and an 8-bit "k", all copied, the texts
  // start at slots_end, slots_end + 6 and slots_end + 10, and the size is slots_end + 12.
  size_t offset = slots_end;
  record->text = PlaceText(block, &offset, text);
  for (size_t i = 0; i < table_.count; ++i) {
    const ErrorParameterValue v = value_at(i);
    switch (table_.parameters[i].type) {
      case ErrorParameterType::kNumber:
        slots[i] = v.number;
        break;
      case ErrorParameterType::kWide:
        slots[i] = PlaceText(block, &offset, v.wide);
        break;
      case ErrorParameterType::kAscii:
        slots[i] = 0;  // placed below, after every UTF-16 copy
        break;
    }
  }
  for (size_t i = 0; i < table_.count; ++i) {
    // The slot index still follows the parameter list; only the position of the copied text is
    // deferred.
    if (table_.parameters[i].type == ErrorParameterType::kAscii) slots[i] = PlaceText(block, &offset, value_at(i).ascii);
  }
  return Error(record);
}

namespace Detail {

// Header, slots and copied texts share one block, so a single release covers them. Texts kept by
// pointer are not part of it.
void ParameterizedDestroy(ErrorRecord* record) { FreeRecordBlock(record); }

ErrorRecord* ParameterizedClone(const ErrorRecord* record) { return CloneRecordBlock(record, record->size); }

// Clears first, so a record without text leaves `out` empty instead of holding its former content.
void ParameterizedText(String& out, const ErrorRecord* record) {
  out.clear();
  const auto* text =
      static_cast<const char16_t*>(ResolveTextWord(record, static_cast<const TextErrorRecord*>(record)->text));
  if (text != nullptr) out.assign(text);
}

// A name that is undeclared, or declared with another type, falls through to the generic answer.
// The two text readers below follow the same pattern.
uint64_t ParameterizedNumber(const ErrorRecord* record, const char* name) {
  const uint64_t* slot = FindSlot(record, name, ErrorParameterType::kNumber);
  return slot ? *slot : ErrorRecordKind::NoNumberParameter(record, name);
}

const char* ParameterizedAscii(const ErrorRecord* record, const char* name) {
  const uint64_t* slot = FindSlot(record, name, ErrorParameterType::kAscii);
  // A matching slot is final: its text is returned as resolved, and the module lookup is not
  // tried.
  if (slot != nullptr) return static_cast<const char*>(ResolveTextWord(record, *slot));
  return ErrorRecordKind::GetModuleParameter(record, name);
}

const char16_t* ParameterizedWide(const ErrorRecord* record, const char* name) {
  const uint64_t* slot = FindSlot(record, name, ErrorParameterType::kWide);
  if (slot != nullptr) return static_cast<const char16_t*>(ResolveTextWord(record, *slot));
  return ErrorRecordKind::NoWideParameter(record, name);
}

const char* ParameterizedNames(const ErrorRecord* record) { return TableOf(record).names_list; }

}  // namespace Detail
}  // namespace Common
