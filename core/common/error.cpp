// The error value: construction, sharing, release, reasons and the POSIX reason.
#include "core/common/error.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

namespace Common {
namespace {

constexpr uint64_t kThisFile = Detail::SourceFileConstant(__FILE__);

// Static, counted once by itself, so it is never destroyed.
ErrorRecord g_out_of_memory_record = {
    1, kOutOfMemoryErrorCode, nullptr, &kPlainErrorRecordKind, 0, nullptr, nullptr, 0, sizeof(ErrorRecord),
};

void FillHeader(ErrorRecord* record, uint32_t code, const ErrorRecordKind* kind, const ErrorLocation& location,
                size_t size) {
  record->count = 0;
  record->code = code;
  record->reason = nullptr;
  record->kind = kind;
  record->location_id = location.id;
  record->file = location.file;
  record->function = location.function;
  record->line = location.line;
  record->size = static_cast<uint32_t>(size);
}

size_t TextLength(const char* text) { return std::strlen(text); }
size_t TextLength(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

// A fresh block (count 0) of one text record, or null when memory is exhausted.
template <typename Char>
ErrorRecord* MakeTextRecord(uint32_t code, const Char* text, const ErrorRecordKind* kind,
                            const ErrorLocation& location) {
  const bool by_pointer = Detail::KeepTextByPointer(text);
  const size_t copied_bytes = by_pointer ? 0 : (TextLength(text) + 1) * sizeof(Char);
  const size_t size = sizeof(TextErrorRecord) + copied_bytes;
  void* block = Detail::AllocateRecordBlock(size);
  if (block == nullptr) return nullptr;
  auto* record = static_cast<TextErrorRecord*>(block);
  FillHeader(record, code, kind, location, size);
  if (by_pointer) {
    record->text = reinterpret_cast<uintptr_t>(text);
  } else {
    record->text = sizeof(TextErrorRecord);
    std::memcpy(static_cast<char*>(block) + sizeof(TextErrorRecord), text, copied_bytes);
  }
  return record;
}

}  // namespace

const Error Success;

Error::Error(uint32_t code, const ErrorLocation& location) noexcept : head_(nullptr) {
  if (code == 0) return;
  void* block = Detail::AllocateRecordBlock(sizeof(ErrorRecord));
  ErrorRecord* record = nullptr;
  if (block != nullptr) {
    record = static_cast<ErrorRecord*>(block);
    FillHeader(record, code, &kPlainErrorRecordKind, location, sizeof(ErrorRecord));
  }
  Adopt(record);
}

Error::Error(uint32_t code, const char* text, const ErrorLocation& location) noexcept : head_(nullptr) {
  if (code == 0) return;
  Adopt(MakeTextRecord(code, text, &kAsciiTextErrorRecordKind, location));
}

Error::Error(uint32_t code, const char16_t* text, const ErrorLocation& location) noexcept : head_(nullptr) {
  if (code == 0) return;
  Adopt(MakeTextRecord(code, text, &kWideTextErrorRecordKind, location));
}

Error::Error(ErrorRecord* head) noexcept : head_(head) {
  if (head_ != nullptr) Detail::AddRecordReference(head_);
}

Error::Error(const Error& other) noexcept : head_(other.head_) {
  if (head_ != nullptr) Detail::AddRecordReference(head_);
}

Error::Error(Error&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}

Error& Error::operator=(const Error& other) noexcept {
  ErrorRecord* taken = other.head_;
  if (taken != nullptr) Detail::AddRecordReference(taken);
  ReleaseRecords(std::exchange(head_, taken));
  return *this;
}

Error& Error::operator=(Error&& other) noexcept {
  if (this != &other) ReleaseRecords(std::exchange(head_, std::exchange(other.head_, nullptr)));
  return *this;
}

// Most errors destroyed are empty: no call for them.
Error::~Error() {
  if (head_ != nullptr) ReleaseRecords(head_);
}

void Error::Adopt(ErrorRecord* fresh) noexcept {
  head_ = fresh != nullptr ? fresh : &g_out_of_memory_record;
  Detail::AddRecordReference(head_);
}

ErrorLocation Error::GetLocation() const noexcept {
  if (head_ == nullptr) return {};
  return {head_->location_id, head_->file, head_->function, head_->line};
}

String Error::GetText() const {
  String text;
  if (head_ != nullptr) head_->kind->GetText(text, head_);
  return text;
}

uint64_t Error::GetNumberParameter(const char* name) const noexcept {
  return head_ ? head_->kind->GetNumberParameter(head_, name) : 0;
}

const char* Error::GetAsciiParameter(const char* name) const noexcept {
  return head_ ? head_->kind->GetAsciiParameter(head_, name) : nullptr;
}

const char16_t* Error::GetWideParameter(const char* name) const noexcept {
  return head_ ? head_->kind->GetWideParameter(head_, name) : nullptr;
}

const char* Error::GetParameterNames() const noexcept { return head_ ? head_->kind->GetParameterNames(head_) : ""; }

Error Error::GetReason() const noexcept { return Error(head_ ? head_->reason : nullptr); }

ErrorRecord* Error::GetOutOfMemoryRecord() noexcept { return &g_out_of_memory_record; }

void Error::ReleaseRecords(ErrorRecord* record) noexcept {
  while (record != nullptr) {
    if (Detail::DropRecordReference(record) != 1) return;  // the rest is still referenced
    ErrorRecord* reason = record->reason;
    record->kind->Destroy(record);
    record = reason;
  }
}

namespace {

// Links `reason` (one reference already taken for the link) under the head of `head`; a
// shared head is cloned first. When the clone fails the link reference is given back.
void AttachReason(ErrorRecord*& head, ErrorRecord* reason) noexcept {
  if (std::atomic_ref<uint64_t>(head->count).load() == 1) {
    ErrorRecord* old_reason = std::exchange(head->reason, reason);
    Error::ReleaseRecords(old_reason);
    return;
  }
  ErrorRecord* clone = head->kind->Clone(head);
  if (clone == nullptr) {
    Error::ReleaseRecords(reason);
    return;
  }
  clone->reason = reason;
  Error::ReleaseRecords(std::exchange(head, clone));
}

}  // namespace

void Error::SetReason(const Error& inner) noexcept {
  ErrorRecord* reason = inner.head_;
  if (reason != nullptr) Detail::AddRecordReference(reason);
  if (head_ == nullptr) {
    head_ = reason;
    return;
  }
  AttachReason(head_, reason);
}

void Error::AddPosixError(int errno_value) noexcept {
  ErrorRecord* posix = static_cast<ErrorRecord*>(Detail::AllocateRecordBlock(sizeof(ErrorRecord)));
  if (posix != nullptr) {
    FillHeader(posix, kPosixErrorCode, &kPosixErrorRecordKind,
               COMMON_ERROR_LOCATION_AT(kThisFile, "AddPosixError", 346), 0);
    posix->size = static_cast<uint32_t>(errno_value);  // the POSIX kind keeps errno here
    posix->count = 1;                                  // the reference of the link or the head
  } else {
    posix = &g_out_of_memory_record;
    Detail::AddRecordReference(posix);
  }
  if (head_ == nullptr) {
    head_ = posix;
    return;
  }
  AttachReason(head_, posix);
}

}  // namespace Common
