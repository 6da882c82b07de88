// Record blocks, reference counts and the built-in record kinds.
#include "core/common/error_record.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/common/localized_text.h"

namespace Common {
namespace {

std::atomic<Detail::RecordAllocationFailureHook> g_failure_hook{nullptr};

void DestroyBlock(ErrorRecord* record) { Detail::FreeRecordBlock(record); }

ErrorRecord* CloneWholeBlock(const ErrorRecord* record) { return Detail::CloneRecordBlock(record, record->size); }

void NoText(String& out, const ErrorRecord*) { out.clear(); }

const char* ModuleNameOnly(const ErrorRecord*) { return "$module"; }

const void* TextAddress(const ErrorRecord* record) {
  return Detail::ResolveTextWord(record, static_cast<const TextErrorRecord*>(record)->text);
}

// Each byte becomes one unit; the text is not decoded as UTF-8.
void WidenedText(String& out, const ErrorRecord* record) {
  out.clear();
  const auto* text = static_cast<const unsigned char*>(TextAddress(record));
  if (text == nullptr) return;
  for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
}

void WideText(String& out, const ErrorRecord* record) {
  out.clear();
  const auto* text = static_cast<const char16_t*>(TextAddress(record));
  if (text != nullptr) out.assign(text);
}

// The POSIX kind keeps errno in the size field; its block is the bare header.
int PosixErrno(const ErrorRecord* record) { return static_cast<int>(record->size); }

ErrorRecord* ClonePosix(const ErrorRecord* record) { return Detail::CloneRecordBlock(record, sizeof(ErrorRecord)); }

void PosixText(String& out, const ErrorRecord* record) {
  out.clear();
  char buffer[256];
  // The GNU strerror_r returns the message, which may or may not be in `buffer`.
  const char* message = strerror_r(PosixErrno(record), buffer, sizeof buffer);
  for (const auto* p = reinterpret_cast<const unsigned char*>(message); *p != 0; ++p) {
    out.push_back(static_cast<char16_t>(*p));
  }
}

uint64_t PosixNumber(const ErrorRecord* record, const char* name) {
  if (name != nullptr && std::strcmp(name, "code") == 0) return static_cast<uint64_t>(PosixErrno(record));
  return 0;
}

const char* PosixNames(const ErrorRecord*) { return "code,$module"; }

}  // namespace

uint64_t ErrorRecordKind::NoNumberParameter(const ErrorRecord*, const char*) { return 0; }

const char16_t* ErrorRecordKind::NoWideParameter(const ErrorRecord*, const char*) { return nullptr; }

const char* ErrorRecordKind::GetModuleParameter(const ErrorRecord*, const char* name) {
  if (name != nullptr && std::strcmp(name, "$module") == 0) return kModuleName;
  return nullptr;
}

const ErrorRecordKind kPlainErrorRecordKind = {
    DestroyBlock,
    CloneWholeBlock,
    NoText,
    ErrorRecordKind::NoNumberParameter,
    ErrorRecordKind::GetModuleParameter,
    ErrorRecordKind::NoWideParameter,
    ModuleNameOnly,
};

const ErrorRecordKind kAsciiTextErrorRecordKind = {
    DestroyBlock,
    CloneWholeBlock,
    WidenedText,
    ErrorRecordKind::NoNumberParameter,
    ErrorRecordKind::GetModuleParameter,
    ErrorRecordKind::NoWideParameter,
    ModuleNameOnly,
};

const ErrorRecordKind kWideTextErrorRecordKind = {
    DestroyBlock,
    CloneWholeBlock,
    WideText,
    ErrorRecordKind::NoNumberParameter,
    ErrorRecordKind::GetModuleParameter,
    ErrorRecordKind::NoWideParameter,
    ModuleNameOnly,
};

const ErrorRecordKind kPosixErrorRecordKind = {
    DestroyBlock,
    ClonePosix,
    PosixText,
    PosixNumber,
    ErrorRecordKind::GetModuleParameter,
    ErrorRecordKind::NoWideParameter,
    PosixNames,
};

namespace Detail {

uint64_t AddRecordReference(ErrorRecord* record) noexcept {
  return std::atomic_ref<uint64_t>(record->count).fetch_add(1, std::memory_order_seq_cst);
}

uint64_t DropRecordReference(ErrorRecord* record) noexcept {
  return std::atomic_ref<uint64_t>(record->count).fetch_sub(1, std::memory_order_seq_cst);
}

void* AllocateRecordBlock(size_t size) noexcept {
  const auto hook = g_failure_hook.load(std::memory_order_acquire);
  if (hook != nullptr && hook(size)) return nullptr;
  return std::malloc(size);
}

void FreeRecordBlock(void* block) noexcept { std::free(block); }

void SetRecordAllocationFailureHook(RecordAllocationFailureHook hook) noexcept {
  g_failure_hook.store(hook, std::memory_order_release);
}

ErrorRecord* CloneRecordBlock(const ErrorRecord* record, size_t size) noexcept {
  void* block = AllocateRecordBlock(size);
  if (block == nullptr) return nullptr;
  std::memcpy(block, record, size);
  auto* clone = static_cast<ErrorRecord*>(block);
  clone->count = 1;
  clone->reason = nullptr;
  return clone;
}

bool KeepTextByPointer(const void* text) noexcept { return text == nullptr || IsInsideLoadedBundle(text); }

}  // namespace Detail
}  // namespace Common
