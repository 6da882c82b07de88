// Registry files: one key and everything below it in one XML file, read once under a shared
// record lock and, when changed, merged with what is on disk and replaced whole under an
// exclusive one.
#pragma once
#include <atomic>
#include <memory>

#include "core/common/registry/linux/reg_items.h"
#include "core/include/file/dir.h"
#include "core/xml/xml_tag.h"

namespace Registry {

// The failure traced when a changed registry file is not written back (the cause as reason).
inline constexpr uint32_t kWriteBackFailed = 0xBE0067;

// Access to one registry file. Out files are replaced only on success; the caller owns them.
class FileAccessor {
 public:
  FileAccessor() = default;
  FileAccessor(const FileAccessor&) = delete;
  FileAccessor& operator=(const FileAccessor&) = delete;
  virtual ~FileAccessor() = default;
  // Opens the file and waits for a shared lock on its first byte.
  [[nodiscard]] virtual Common::Error LockShared(std::unique_ptr<ri_file>& file) = 0;
  // Opens (or creates) the file and waits for an exclusive lock on the file that the name
  // holds once the lock is granted.
  [[nodiscard]] virtual Common::Error LockExclusive(std::unique_ptr<rio_file>& file) = 0;
  // Creates or empties the temporary file beside the file, with the locked file's mode.
  [[nodiscard]] virtual Common::Error CreateTempFile(std::unique_ptr<rio_file>& file) = 0;
  // Puts the temporary file in the place of the file and syncs the folder.
  [[nodiscard]] virtual Common::Error CommitTempFile() = 0;
  // A text naming the file, for traces.
  virtual Common::String Describe() const = 0;
};

// Over `dir` (taken over) and the file's full name; the temporary file is the name + ".tmp".
std::unique_ptr<FileAccessor> CreateCommonFileAccessor(std::unique_ptr<rio_dir> dir, const Common::String& name);

// The item of a registry file. Reads the file when made: a missing or empty file (as a writer
// stopped before its rename leaves it) starts an empty tree, changed when `is_new` (a key being
// created), so that a reader never writes; a file that exists but cannot be opened, locked or
// parsed starts an empty tree that is never written back, so it is not replaced. Reading and
// write-back of one path are serialised within the process; other paths never wait for it.
class FileItem : public Item {
 public:
  FileItem(std::unique_ptr<FileAccessor> accessor, Common::String name, bool is_new = false);
  // Writes the file back when changed and not discarded; failures are traced.
  ~FileItem() override;

  std::unique_ptr<ItemIterator> CreateIterator() override { return root_->CreateIterator(); }
  std::unique_ptr<ItemProps> GetProps() override { return root_->GetProps(); }
  void Discard() override { discarded_ = true; }
  Common::Error CreateSubitem(Sort sort, const Common::String& name, std::unique_ptr<Item>& out) override {
    return root_->CreateSubitem(sort, name, out);
  }
  size_t NestingRoom() override { return root_->NestingRoom(); }

 private:
  void WriteBack();

  Common::String name_;
  std::unique_ptr<FileAccessor> FileAccessor_;
  std::unique_ptr<XmlTag> OriginalXmlData;
  std::unique_ptr<XmlTag> CurrentXmlData;
  std::unique_ptr<TagItem> root_;
  bool discarded_ = false;
  TagFileState state_;
  // The file exists but could not be read: it is never replaced.
  bool unreadable_ = false;
  Common::Error read_failure_;
};

// The tree of the whole file from offset 0, or null when it does not load.
std::unique_ptr<XmlTag> LoadXmlFromFile(ri_file& file);

// Fills `out` with the values and subkeys merged from the tree as loaded, in memory and on
// disk now (each may be null): changes made here win, changes made elsewhere to what was not
// changed here survive, deletions on either side stay deleted.
void MergeElements(const XmlTag* loaded, const XmlTag* in_memory, const XmlTag* on_disk, XmlTag& out);

}  // namespace Registry
