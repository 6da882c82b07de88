// Writing and reading the error byte form, the parsed record kind and the interned names.
#include "core/common/error_byte_form.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

constexpr uint8_t kVersion = 0x01;
constexpr uint8_t kAsciiType = 'A';
constexpr uint8_t kWideType = 'W';
constexpr uint8_t kNumberType = 'N';
constexpr std::string_view kFileEntry = "$file";
constexpr std::string_view kFunctionEntry = "$func";
constexpr std::string_view kLineEntry = "$line";
// Code and location id, the fixed start of every record.
constexpr size_t kRecordStart = 12;
constexpr size_t kNoPosition = static_cast<size_t>(-1);

uint64_t ReadLittleEndian(const uint8_t* at, size_t width) {
  uint64_t value = 0;
  for (size_t i = width; i-- > 0;) value = (value << 8) | at[i];
  return value;
}

// Calls `visit(name)` for each non-empty name of a comma-separated list, in order.
template <typename Visit>
bool ForEachName(std::string_view list, Visit visit) {
  size_t from = 0;
  while (from <= list.size()) {
    const size_t comma = std::min(list.find(',', from), list.size());
    const std::string_view name = list.substr(from, comma - from);
    if (!name.empty() && !visit(name)) return false;
    from = comma + 1;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Writing.

class Writer {
 public:
  explicit Writer(Detail::ByteSink& sink) : sink_(sink) {}

  bool Bytes(const void* data, size_t count) {
    if (count > std::numeric_limits<uint32_t>::max()) return false;
    return sink_.Write(data, static_cast<uint32_t>(count));
  }
  bool Byte(uint8_t value) { return Bytes(&value, 1); }
  bool Number(uint64_t value, size_t width) {
    uint8_t bytes[8];
    for (size_t i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return Bytes(bytes, width);
  }
  // The text and its NUL.
  bool Text(std::string_view text) { return Bytes(text.data(), text.size()) && Byte(0); }
  // The entry's name, its NUL and the type byte.
  bool EntryStart(std::string_view name, uint8_t type) { return Text(name) && Byte(type); }

 private:
  Detail::ByteSink& sink_;
};

bool WriteParameter(Writer& writer, const ErrorRecord* record, std::string_view name) {
  const std::string key(name);
  const ErrorRecordKind& kind = *record->kind;
  if (const char* ascii = kind.GetAsciiParameter(record, key.c_str())) {
    return writer.EntryStart(name, kAsciiType) && writer.Text(ascii);
  }
  if (const char16_t* wide = kind.GetWideParameter(record, key.c_str())) {
    std::string utf8;
    Utf16ToUtf8(utf8, wide, kUpToNul);
    return writer.EntryStart(name, kWideType) && writer.Text(utf8);
  }
  return writer.EntryStart(name, kNumberType) && writer.Number(kind.GetNumberParameter(record, key.c_str()), 8);
}

bool WriteRecord(Writer& writer, const ErrorRecord* record) {
  if (!writer.Number(record->code, 4) || !writer.Number(record->location_id, 8)) return false;
  String text;
  record->kind->GetText(text, record);
  std::string utf8;
  Utf16ToUtf8(utf8, text.data(), text.size());
  if (!writer.Text(utf8)) return false;
  const char* names = record->kind->GetParameterNames(record);
  const bool parameters_written = ForEachName(names != nullptr ? names : "", [&](std::string_view name) {
    return WriteParameter(writer, record, name);
  });
  if (!parameters_written) return false;
  if (record->file != nullptr && !(writer.EntryStart(kFileEntry, kAsciiType) && writer.Text(record->file))) {
    return false;
  }
  if (record->function != nullptr &&
      !(writer.EntryStart(kFunctionEntry, kAsciiType) && writer.Text(record->function))) {
    return false;
  }
  if (record->line != 0 && !(writer.EntryStart(kLineEntry, kNumberType) && writer.Number(record->line, 8))) {
    return false;
  }
  return writer.Byte(0);
}

// ---------------------------------------------------------------------------------------------
// Reading. Every index is checked against the input's size before the byte is looked at.

struct ParsedEntry {
  std::string_view name;
  uint8_t type;
  const uint8_t* value;  // 'N': 8 bytes; 'A' and 'W': a text with its NUL at value[length]
  size_t length;
};

class Input {
 public:
  explicit Input(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Size() const { return bytes_.size(); }
  uint8_t At(size_t index) const { return bytes_[index]; }
  const uint8_t* Data(size_t index) const { return bytes_.data() + index; }
  const char* Chars(size_t index) const { return reinterpret_cast<const char*>(Data(index)); }
  // Index of the first NUL at or after `from`, or kNoPosition.
  size_t FindNul(size_t from) const {
    if (from >= bytes_.size()) return kNoPosition;
    const void* nul = std::memchr(Data(from), 0, bytes_.size() - from);
    return nul == nullptr ? kNoPosition : static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes_.data());
  }

 private:
  std::span<const uint8_t> bytes_;
};

bool IsLocationEntry(const ParsedEntry& entry) {
  if (entry.type == kAsciiType) return entry.name == kFileEntry || entry.name == kFunctionEntry;
  return entry.type == kNumberType && entry.name == kLineEntry;
}

// The entries of the record whose entries start at `at`, up to the NUL that ends them; false
// when the input ends first or an entry is malformed. `end` receives the index past that NUL.
bool ReadEntries(const Input& input, size_t at, std::vector<ParsedEntry>& entries, size_t& end) {
  if (at >= input.Size()) return false;
  while (input.At(at) != 0) {
    const size_t name_end = input.FindNul(at);
    if (name_end == kNoPosition || name_end + 1 >= input.Size()) return false;
    // Names travel in one comma-separated list, so a name with a comma cannot be kept apart
    // from its neighbours: no writer makes one, and the input is malformed.
    if (std::memchr(input.Data(at), ',', name_end - at) != nullptr) return false;
    ParsedEntry entry{std::string_view(input.Chars(at), name_end - at), input.At(name_end + 1),
                      input.Data(name_end + 2), 0};
    const size_t value = name_end + 2;
    size_t next = 0;
    switch (entry.type) {
      case kNumberType:
        if (input.Size() - value < 8) return false;
        entry.length = 8;
        next = value + 8;
        break;
      case kAsciiType:
      case kWideType: {
        const size_t value_end = input.FindNul(value);
        if (value_end == kNoPosition) return false;
        entry.length = value_end - value;
        next = value_end + 1;
        break;
      }
      default:
        return false;
    }
    if (next >= input.Size()) return false;
    entries.push_back(entry);
    at = next;
  }
  end = at + 1;
  return true;
}

void AppendUnits(std::vector<uint8_t>& block, const String& units) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(units.c_str());
  block.insert(block.end(), bytes, bytes + (units.size() + 1) * sizeof(char16_t));
}

// Words per parameter in a parsed record's lookup table: the offset and length of its name in
// the names list, then the offset of its value's type byte.
constexpr size_t kLookupRowWords = 3;

struct LookupRow {
  std::string_view name;
  size_t name_at;
  size_t value_at;
};

void StoreOffset(std::vector<uint8_t>& block, size_t slot_at, size_t offset) {
  const auto value = static_cast<uint32_t>(offset);
  std::memcpy(block.data() + slot_at, &value, sizeof value);
}

// One record read at `position` as a fresh parsed record whose count is `count`, with
// `position` moved past it; null when the reading ends there. May throw std::bad_alloc.
ErrorRecord* ReadRecord(const Input& input, size_t& position, uint64_t count) {
  const size_t start = position;
  const auto code = static_cast<uint32_t>(ReadLittleEndian(input.Data(start), 4));
  if (code == 0) return nullptr;
  const uint64_t location_id = ReadLittleEndian(input.Data(start + 4), 8);
  const size_t text_start = start + kRecordStart;
  const size_t text_end = input.FindNul(text_start);
  if (text_end == kNoPosition) return nullptr;
  String text;
  if (!Utf8ToUtf16(text, input.Chars(text_start), text_end - text_start)) return nullptr;
  std::vector<ParsedEntry> entries;
  size_t end = 0;
  if (!ReadEntries(input, text_end + 1, entries, end)) return nullptr;

  std::string names;
  size_t parameter_count = 0;
  for (const ParsedEntry& entry : entries) {
    if (IsLocationEntry(entry)) continue;
    if (parameter_count++ != 0) names.push_back(',');
    names.append(entry.name);
  }

  // Header, lookup table (names list, then one row per parameter), text, names list, values.
  std::vector<uint8_t> block(sizeof(TextErrorRecord));
  const size_t table_at = block.size();
  block.resize(table_at + (1 + kLookupRowWords * parameter_count) * sizeof(uint32_t));
  const size_t text_at = block.size();
  AppendUnits(block, text);
  const size_t names_at = block.size();
  StoreOffset(block, table_at, names_at);
  block.insert(block.end(), names.c_str(), names.c_str() + names.size() + 1);

  // The rows in list order first; sorted by name below.
  std::vector<LookupRow> rows;
  rows.reserve(parameter_count);
  ErrorLocation location{location_id, nullptr, nullptr, 0};
  size_t name_at = names_at;
  for (const ParsedEntry& entry : entries) {
    if (IsLocationEntry(entry)) {
      const auto* value = reinterpret_cast<const char*>(entry.value);
      if (entry.name == kFileEntry) location.file = InternFileName(value);
      if (entry.name == kFunctionEntry) location.function = InternFileName(value);
      if (entry.name == kLineEntry) location.line = static_cast<uint32_t>(ReadLittleEndian(entry.value, 8));
      continue;
    }
    // A UTF-16 value follows its type byte at an even offset, so it can be read in place.
    if (entry.type == kWideType && block.size() % 2 == 0) block.push_back(0);
    rows.push_back({entry.name, name_at, block.size()});
    name_at += entry.name.size() + 1;
    block.push_back(entry.type);
    switch (entry.type) {
      case kNumberType:
        block.insert(block.end(), entry.value, entry.value + 8);
        break;
      case kAsciiType:
        block.insert(block.end(), entry.value, entry.value + entry.length + 1);
        break;
      case kWideType: {
        String units;
        if (!Utf8ToUtf16(units, reinterpret_cast<const char*>(entry.value), entry.length)) return nullptr;
        AppendUnits(block, units);
        break;
      }
    }
  }
  // Equal names keep their list order, so a lookup finds the first of them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LookupRow& a, const LookupRow& b) { return a.name < b.name; });
  size_t slot_at = table_at + sizeof(uint32_t);
  for (const LookupRow& row : rows) {
    StoreOffset(block, slot_at, row.name_at);
    StoreOffset(block, slot_at + sizeof(uint32_t), row.name.size());
    StoreOffset(block, slot_at + 2 * sizeof(uint32_t), row.value_at);
    slot_at += kLookupRowWords * sizeof(uint32_t);
  }
  if (block.size() > std::numeric_limits<uint32_t>::max()) return nullptr;

  TextErrorRecord header{};
  header.count = count;
  header.code = code;
  header.reason = nullptr;
  header.kind = &kParsedErrorRecordKind;
  header.location_id = location.id;
  header.file = location.file;
  header.function = location.function;
  header.line = location.line;
  header.size = static_cast<uint32_t>(block.size());
  header.text = text_at;
  std::memcpy(block.data(), &header, sizeof header);

  void* record = Detail::AllocateRecordBlock(block.size());
  if (record == nullptr) return nullptr;
  std::memcpy(record, block.data(), block.size());
  position = end;
  return static_cast<ErrorRecord*>(record);
}

// ---------------------------------------------------------------------------------------------
// The parsed kind.

const uint8_t* BlockOf(const ErrorRecord* record) { return reinterpret_cast<const uint8_t*>(record); }

uint32_t TableSlot(const ErrorRecord* record, size_t slot) {
  uint32_t offset;
  std::memcpy(&offset, BlockOf(record) + sizeof(TextErrorRecord) + slot * sizeof(uint32_t), sizeof offset);
  return offset;
}

// The table runs from the header to the text: the names list's slot, then the rows.
size_t ParameterCount(const ErrorRecord* record) {
  const uintptr_t text_at = static_cast<const TextErrorRecord*>(record)->text;
  return ((text_at - sizeof(TextErrorRecord)) / sizeof(uint32_t) - 1) / kLookupRowWords;
}

const char* ParsedNames(const ErrorRecord* record) {
  return reinterpret_cast<const char*>(BlockOf(record) + TableSlot(record, 0));
}

std::string_view RowName(const ErrorRecord* record, size_t row) {
  const size_t slot = 1 + row * kLookupRowWords;
  return std::string_view(reinterpret_cast<const char*>(BlockOf(record) + TableSlot(record, slot)),
                          TableSlot(record, slot + 1));
}

// The type byte of `name`'s value, that of the first equal name in the list: a binary search
// over the rows. Null when the name is not in the list.
const uint8_t* FindValue(const ErrorRecord* record, const char* name) {
  if (name == nullptr) return nullptr;
  const std::string_view wanted(name);
  size_t low = 0;
  size_t high = ParameterCount(record);
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (RowName(record, middle) < wanted) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == ParameterCount(record) || RowName(record, low) != wanted) return nullptr;
  return BlockOf(record) + TableSlot(record, 1 + low * kLookupRowWords + 2);
}

void ParsedDestroy(ErrorRecord* record) { Detail::FreeRecordBlock(record); }

ErrorRecord* ParsedClone(const ErrorRecord* record) { return Detail::CloneRecordBlock(record, record->size); }

void ParsedText(String& out, const ErrorRecord* record) {
  const auto* text = static_cast<const char16_t*>(
      Detail::ResolveTextWord(record, static_cast<const TextErrorRecord*>(record)->text));
  if (text == nullptr) {
    out.clear();
    return;
  }
  out.assign(text);
}

uint64_t ParsedNumber(const ErrorRecord* record, const char* name) {
  const uint8_t* value = FindValue(record, name);
  return value != nullptr && *value == kNumberType ? ReadLittleEndian(value + 1, 8) : 0;
}

const char* ParsedAscii(const ErrorRecord* record, const char* name) {
  const uint8_t* value = FindValue(record, name);
  return value != nullptr && *value == kAsciiType ? reinterpret_cast<const char*>(value + 1) : nullptr;
}

const char16_t* ParsedWide(const ErrorRecord* record, const char* name) {
  const uint8_t* value = FindValue(record, name);
  return value != nullptr && *value == kWideType ? reinterpret_cast<const char16_t*>(value + 1) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Interned names.

struct InternedNames {
  std::mutex mutex;
  std::set<std::string, std::less<>> texts;
};

// Built at first use, freed when the module is unloaded.
InternedNames& Interned() {
  static InternedNames names;
  return names;
}

}  // namespace

const ErrorRecordKind kParsedErrorRecordKind = {
    ParsedDestroy, ParsedClone, ParsedText, ParsedNumber, ParsedAscii, ParsedWide, ParsedNames,
};

const char* InternFileName(const char* text) {
  if (text == nullptr) return nullptr;
  InternedNames& interned = Interned();
  const std::lock_guard<std::mutex> lock(interned.mutex);
  auto found = interned.texts.find(std::string_view(text));
  if (found == interned.texts.end()) found = interned.texts.emplace(text).first;
  return found->c_str();
}

namespace Detail {

bool WriteErrorByteForm(const Error& error, ByteSink& sink) {
  Writer writer(sink);
  if (!writer.Byte(kVersion)) return false;
  for (const ErrorRecord* record = error.GetHead(); record != nullptr; record = record->reason) {
    if (!WriteRecord(writer, record)) return false;
  }
  return true;
}

}  // namespace Detail

std::unique_ptr<uint8_t[]> Error::Serialize(uint32_t& size) const {
  Detail::GrowableByteSink sink;
  Detail::WriteErrorByteForm(*this, sink);
  size = sink.Size();
  return sink.Release();
}

Error Error::Deserialize(const uint8_t* bytes, uint32_t size) noexcept {
  if (bytes == nullptr || size == 0 || bytes[0] != kVersion || size - 1 < kRecordStart) return Error();
  const Input input(std::span<const uint8_t>(bytes, size));
  ErrorRecord* head = nullptr;
  ErrorRecord* last = nullptr;
  size_t position = 1;
  while (input.Size() - position >= kRecordStart) {
    ErrorRecord* record = nullptr;
    try {
      // The head's reference comes with the error returned below; an inner record's is the link.
      record = ReadRecord(input, position, head == nullptr ? 0 : 1);
    } catch (const std::exception&) {
      // Memory exhausted: the records read so far are the result.
    }
    if (record == nullptr) break;
    if (head == nullptr) {
      head = record;
    } else {
      last->reason = record;
    }
    last = record;
  }
  return Error(head);
}

}  // namespace Common
