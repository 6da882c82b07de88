// The file-layer base object and the texts of the layer's codes.
#include "core/common/file_object.h"

#include <utility>

#include "core/common/localized_text.h"

namespace FileError {

const char16_t* GetText(uint32_t code) noexcept {
  using namespace Common::Texts;
  switch (code) {
    case kReadFailed: return Common::LookupLocalizedText(kFileReadFailed);
    case kReadIncomplete: return Common::LookupLocalizedText(kFileReadIncomplete);
    case kWriteFailed: return Common::LookupLocalizedText(kFileWriteFailed);
    case kDiskFull: return Common::LookupLocalizedText(kFileDiskFull);
    case kSeekFailed: return Common::LookupLocalizedText(kFileSeekFailed);
    case kOutOfMemory: return Common::LookupLocalizedText(kFileOutOfMemory);
    case kOpenFailed: return Common::LookupLocalizedText(kFileOpenFailed);
    case kRemoveFailed: return Common::LookupLocalizedText(kFileRemoveFailed);
    case kRenameFailed: return Common::LookupLocalizedText(kFileRenameFailed);
    case kCreateFailed: return Common::LookupLocalizedText(kFileCreateFailed);
    case kDeviceNotReady: return Common::LookupLocalizedText(kFileDeviceNotReady);
    case kReadOnly: return Common::LookupLocalizedText(kFileReadOnly);
    case kItemConflict: return Common::LookupLocalizedText(kFileItemConflict);
    case kNotSupported: return Common::LookupLocalizedText(kFileNotSupported);
    case kCancelled: return Common::LookupLocalizedText(kFileCancelled);
    case kNotFound: return Common::LookupLocalizedText(kFileNotFound);
    case kExists: return Common::LookupLocalizedText(kFileExists);
    case kAccessDenied: return Common::LookupLocalizedText(kFileAccessDenied);
    case kLockFailed: return Common::LookupLocalizedText(kFileLockFailed);
    case kItemWriteFailed: return Common::LookupLocalizedText(kFileItemWriteFailed);
    case kItemRestoreFailed: return Common::LookupLocalizedText(kFileItemRestoreFailed);
    case kItemRightsFailed: return Common::LookupLocalizedText(kFileItemRightsFailed);
    default: return nullptr;
  }
}

Common::Error Make(uint32_t code, const Common::ErrorLocation& location) noexcept {
  return Common::Error(code, GetText(code), location);
}

bool ChainHasCode(const Common::Error& error, uint32_t code) noexcept {
  for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr; record = record->reason) {
    if (record->code == code) return true;
  }
  return false;
}

}  // namespace FileError

file_object::~file_object() = default;

void file_object::IOCTL(void* /*request*/) {
  if (HasPendingFailure()) return;
  error = FileError::Make(FileError::kNotSupported, COMMON_ERROR_LOCATION());
}

Common::Error TakeFileObjectError(file_object& object) noexcept {
  Common::Error taken = std::move(object.error);
  object.error = Common::Success;
  return taken;
}
