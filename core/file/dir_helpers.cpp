// Directory creation with ancestors, and the flags requests.
#include "core/file/dir_helpers.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "core/common/file_object.h"

namespace {

// Success, or an "exists already" anywhere in the chain, means the directory is there.
bool IsThere(const Common::Error& error) {
  return error.IsSuccess() || FileError::ChainHasCode(error, FileError::kExists);
}

// What creating a directory over another kind of entry gives.
Common::Error NotADirectory() {
  Common::Error error = FileError::Make(FileError::kCreateFailed, COMMON_ERROR_LOCATION());
  error.AddPosixError(ENOTDIR);
  return error;
}

// A symbolic link at the path counts when it leads to a directory, as the directory's users
// follow it: listing the directory follows the link. A link to another kind of entry, or to
// nothing, is not a directory; another failure of the listing is returned as it is.
Common::Error CheckLinkLeadsToDirectory(rio_dir& dir) {
  if (std::unique_ptr<i_dir::iterator> listing(dir.GetIterator()); listing != nullptr) return Common::Success;
  const Common::Error failure = TakeFileObjectError(dir);
  const uint64_t reason = failure.GetReason().GetNumberParameter("code");
  if (reason == ENOTDIR || reason == ENOENT || reason == ELOOP) return NotADirectory();
  return failure;
}

// Success when `self`, standing on the path of `dir`, is a directory, or a symbolic link to one;
// a type that cannot be read keeps the entry as found.
Common::Error CheckIsDirectory(rio_dir& dir, i_dir::iterator& self) {
  const uint32_t type = self.GetType();
  if (self.HasPendingFailure() || type == EntryType::kDirectory) return Common::Success;
  if (type == EntryType::kSymbolicLink) return CheckLinkLeadsToDirectory(dir);
  return NotADirectory();
}

// The outcome of a creation of `dir` that failed because the entry exists: what stands there
// now must be a directory.
Common::Error CheckFound(rio_dir& dir) {
  std::unique_ptr<i_dir::iterator> self(dir.GetSelfIterator());
  if (self == nullptr) {
    // Gone again; it was there when the creation looked.
    static_cast<void>(TakeFileObjectError(dir));
    return Common::Success;
  }
  return CheckIsDirectory(dir, *self);
}

// The result once `last`, the outcome of the creation of `dir`, is known.
Common::Error Outcome(rio_dir& dir, const Common::Error& last) {
  if (last.IsSuccess()) return Common::Success;
  if (FileError::ChainHasCode(last, FileError::kExists)) return CheckFound(dir);
  return last;
}

Common::Error CreateItself(rio_dir& dir, const access_rights* rights) {
  static_cast<o_dir&>(dir).CreateDir(u".", rights);
  return TakeFileObjectError(dir);
}

struct NameRequest {
  uint64_t tag;
  const char16_t* name;
  uint64_t value;
};

struct FileRequest {
  uint64_t tag;
  uint64_t value;
};

struct FileFlagsRequest {
  uint64_t tag;
  uint32_t value;
  uint32_t padding;
};

}  // namespace

Common::Error EnsureDirectoryExists(rio_dir* dir, const access_rights* rights) {
  if (std::unique_ptr<i_dir::iterator> self(dir->GetSelfIterator()); self != nullptr) {
    return CheckIsDirectory(*dir, *self);
  }
  std::unique_ptr<rio_dir> parent(dir->OpenDir(u".."));
  Common::Error last = CreateItself(*dir, rights);
  if (IsThere(last)) return Outcome(*dir, last);

  // Directories still to be created, nearest the root last; `dir` is borrowed, the rest owned.
  std::vector<rio_dir*> pending{dir};
  std::vector<std::unique_ptr<rio_dir>> opened;
  bool reached = false;
  while (parent != nullptr && parent->GetRelation(pending.back()) == 1) {
    const char16_t* full_path = parent->GetFullPath();
    if (full_path == nullptr || full_path[0] == 0) break;
    last = CreateItself(*parent, rights);
    if (IsThere(last)) {
      reached = true;
      break;
    }
    std::unique_ptr<rio_dir> grandparent(parent->OpenDir(u".."));
    pending.push_back(parent.get());
    opened.push_back(std::move(parent));
    parent = std::move(grandparent);
  }
  if (!reached) return last;
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    last = CreateItself(**it, rights);
    if (!IsThere(last)) return last;
  }
  // The last one created is `dir` itself.
  return Outcome(*dir, last);
}

Common::Error SetFlagsByName(o_dir* dir, const char16_t* name, uint32_t flags) {
  NameRequest request{MakeRequestTag("SMFN"), name, flags};
  dir->IOCTL(&request);
  return TakeFileObjectError(*dir);
}

Common::Error SetFileFlags(file_object* file, uint32_t flags) {
  FileRequest request{MakeRequestTag("SMUF"), flags};
  file->IOCTL(&request);
  return TakeFileObjectError(*file);
}

Common::Error GetFlagsByName(o_dir* dir, const char16_t* name, uint32_t* flags) {
  NameRequest request{MakeRequestTag("GMFN"), name, 0};
  dir->IOCTL(&request);
  Common::Error result = TakeFileObjectError(*dir);
  if (result.IsSuccess()) *flags = static_cast<uint32_t>(request.value);
  return result;
}

Common::Error GetFileFlags(i_dir* dir, const char16_t* name, uint32_t* flags) {
  std::unique_ptr<i_file> file(dir->OpenFile(name, true));
  if (file == nullptr) return TakeFileObjectError(*dir);
  FileFlagsRequest request{MakeRequestTag("GUFL"), 0, 0};
  file->IOCTL(&request);
  Common::Error result = TakeFileObjectError(*file);
  if (result.IsSuccess()) *flags = request.value;
  return result;
}
