// The property the registry file fuzz target checks, shared with the test that replays its
// inputs: a registry file item over memory files sets back every value it reads and writes
// the file back; reloaded, every value whose name and key path are unique (case aside) reads
// the same, and a second round writes the same bytes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/common/file_object.h"
#include "core/common/icu_text_services.h"
#include "core/common/registry/linux/reg_file.h"
#include "core/common/registry/linux/reg_linux.h"
#include "core/common/registry/linux/reg_node.h"
#include "core/common/registry/linux/reg_value_text.h"
#include "core/file/memfile.h"
#include "core/xml/xml.h"

namespace RegistryFuzz {

// The bytes of the one registry file and of its temporary file; none while `exists` is false.
struct Disk {
  bool exists = false;
  std::string file;
  std::string temp;
};

inline std::unique_ptr<Common::MemoryFile> FileWith(const std::string& bytes) {
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  Write(*file, bytes.data(), bytes.size());
  file->Rewind();
  return file;
}

inline std::string BytesOf(Common::MemoryFile& file) {
  const void* data = file.GetData();
  return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), file.GetSize());
}

// A registry file kept in `disk`; the temporary file's bytes reach `disk` when it is closed.
class MemoryAccessor : public Registry::FileAccessor {
 public:
  explicit MemoryAccessor(Disk& disk) : disk_(disk) {}
  Common::Error LockShared(std::unique_ptr<ri_file>& out) override {
    if (!disk_.exists) return FileError::Make(FileError::kNotFound, COMMON_ERROR_LOCATION());
    out = FileWith(disk_.file);
    return Common::Success;
  }
  Common::Error LockExclusive(std::unique_ptr<rio_file>& out) override {
    disk_.exists = true;
    out = FileWith(disk_.file);
    return Common::Success;
  }
  Common::Error CreateTempFile(std::unique_ptr<rio_file>& out) override {
    auto temp = std::make_unique<TempFile>(disk_);
    out = std::move(temp);
    return Common::Success;
  }
  Common::Error CommitTempFile() override {
    disk_.file = disk_.temp;
    return Common::Success;
  }
  Common::String Describe() const override { return u"memory"; }

 private:
  // A memory file whose contents go to the disk's temporary file when it is deleted.
  class TempFile : public rio_file {
   public:
    explicit TempFile(Disk& disk) : disk_(disk), file_(Common::CreateMemoryFile()) {}
    ~TempFile() override { disk_.temp = BytesOf(*file_); }
    void Read(void* buffer, uint64_t size, uint64_t* done) override { file_->Read(buffer, size, done); }
    void Write(const void* data, uint64_t size, uint64_t* done) override { file_->Write(data, size, done); }
    uint64_t Seek(uint64_t position) override { return file_->Seek(position); }
    uint64_t SeekCurrent(int64_t delta) override { return file_->SeekCurrent(delta); }
    uint64_t SeekEnd(int64_t delta) override { return file_->SeekEnd(delta); }
    void Truncate(uint64_t size) override { file_->Truncate(size); }

   private:
    Disk& disk_;
    std::unique_ptr<Common::MemoryFile> file_;
  };

  Disk& disk_;
};

struct ReadValue {
  std::vector<Common::String> path;  // key names from the file's key
  Common::String name;
  Common::RegValueData data;
};

// For each name: true when no other name equals it case aside, and it can stand in a path
// (no backslash, no 0 unit). `duplicates` is set when two names are equal case aside.
inline std::vector<bool> UniqueCaseAside(const std::vector<Common::String>& names, bool& duplicates) {
  std::map<Common::String, int> counts;
  std::vector<Common::String> upper(names);
  for (Common::String& name : upper) {
    Common::ToUpper(name);
    ++counts[name];
  }
  std::vector<bool> unique(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (counts[upper[i]] != 1) duplicates = true;
    unique[i] = counts[upper[i]] == 1 && !names[i].empty() && names[i].find(u'\\') == Common::String::npos &&
                names[i].find(u'\0') == Common::String::npos;
  }
  return unique;
}

// Opens the file item over `disk`, sets back every value it can read, and collects those
// reachable by unique names. Ending the returned key writes the file back. Of several
// entries with one name only the first is reached (they share a node), and a value whose text
// form does not carry it whole changes again when read back: `duplicates` tells whether the
// file had either.
inline std::unique_ptr<Common::RegKey> SetBackAll(Disk& disk, std::vector<ReadValue>& values, bool& duplicates) {
  auto item = std::make_unique<Registry::FileItem>(std::make_unique<MemoryAccessor>(disk), u"fuzz");
  auto node = std::make_shared<Registry::Node>(u"fuzz", nullptr, std::move(item));
  auto root = std::make_unique<Registry::RegKeyImpl>(node);
  struct Pending {
    std::unique_ptr<Common::RegKey> key;
    std::vector<Common::String> path;
    bool unique;
  };
  std::vector<Pending> pending;
  pending.push_back({std::make_unique<Registry::RegKeyImpl>(node), {}, true});
  while (!pending.empty()) {
    Pending current = std::move(pending.back());
    pending.pop_back();
    std::vector<Common::String> value_names, key_names;
    std::vector<std::unique_ptr<Common::RegValue>> handles;
    for (auto it = current.key->CreateValueIterator(); it && it->IsValid(); it->Next()) {
      std::unique_ptr<Common::RegValue> value = it->Open();
      Common::String name;
      if (!value || value->GetName(name).IsFailure()) continue;
      value_names.push_back(name);
      handles.push_back(std::move(value));
    }
    const std::vector<bool> unique_values = UniqueCaseAside(value_names, duplicates);
    for (size_t i = 0; i < handles.size(); ++i) {
      Common::RegValueData data;
      if (handles[i]->GetValue(data).IsFailure()) continue;
      if (handles[i]->SetValue(data).IsFailure()) continue;
      // A list ending in an empty string is stored without it, so it changes once more.
      Common::String type, text;
      Registry::SerializeValue(data, type, text);
      Common::RegValueData carried;
      if (Registry::DeserializeValue(type, text, carried).IsFailure() || !(carried == data)) duplicates = true;
      if (current.unique && unique_values[i]) {
        values.push_back({current.path, value_names[i], data});
      }
    }
    std::vector<std::unique_ptr<Common::RegKey>> subkeys;
    for (auto it = current.key->CreateKeyIterator(); it && it->IsValid(); it->Next()) {
      std::unique_ptr<Common::RegKey> sub = it->Open();
      Common::String name;
      if (!sub || sub->GetName(name).IsFailure()) continue;
      key_names.push_back(name);
      subkeys.push_back(std::move(sub));
    }
    const std::vector<bool> unique_keys = UniqueCaseAside(key_names, duplicates);
    for (size_t i = 0; i < subkeys.size(); ++i) {
      std::vector<Common::String> path = current.path;
      path.push_back(key_names[i]);
      pending.push_back({std::move(subkeys[i]), std::move(path), current.unique && unique_keys[i]});
    }
  }
  return root;
}

// The key paths (joined by backslashes) that a write-back keeps: those made of "key" elements
// with a name below the root. Elements of other names are listed as keys but not written.
inline std::set<Common::String> KeptKeyPaths(const std::string& bytes) {
  std::set<Common::String> kept{Common::String()};
  std::unique_ptr<Common::MemoryFile> file = FileWith(bytes);
  XmlTag* root = nullptr;
  uint32_t line = 0, column = 0;
  const bool loaded = LoadXml(root, file.get(), line, column);
  std::unique_ptr<XmlTag> tree(root);
  if (!loaded || !tree) return kept;
  std::vector<std::pair<const XmlTag*, Common::String>> pending{{tree.get(), Common::String()}};
  while (!pending.empty()) {
    const auto [element, path] = pending.back();
    pending.pop_back();
    for (const XmlTag* child : element->Children) {
      if (child->Name != "key" || child->Attributes.count("name") == 0) continue;
      const Common::String child_path = (path.empty() ? u"" : path + u"\\") + child->getString("name", u"");
      kept.insert(child_path);
      pending.emplace_back(child, child_path);
    }
  }
  return kept;
}

// One round over `disk`: every value set back and the file written back.
inline void SetBackRound(Disk& disk, bool& duplicates) {
  std::vector<ReadValue> ignored;
  SetBackAll(disk, ignored, duplicates).reset();
}

// True when the round trip described above holds. A file with names equal case aside, or with
// a value its text form does not carry whole, settles later: for it the rounds go on until
// their bytes stay. `why` says what broke.
inline bool SetBackRoundTripHolds(const uint8_t* data, size_t size, std::string& why) {
  Disk disk{true, std::string(reinterpret_cast<const char*>(data), size), std::string()};
  std::vector<ReadValue> values;
  bool duplicates = false;
  SetBackAll(disk, values, duplicates).reset();
  if (disk.temp.empty() || disk.file != disk.temp) return true;  // not written back
  const std::string first = disk.file;
  const std::set<Common::String> kept = KeptKeyPaths(std::string(reinterpret_cast<const char*>(data), size));
  // Every value read by a unique path and name reads the same from the new file, read by an
  // instance of its own that changes nothing.
  Disk check{true, first, std::string()};
  auto item = std::make_unique<Registry::FileItem>(std::make_unique<MemoryAccessor>(check), u"fuzz");
  std::unique_ptr<Common::RegKey> root =
      std::make_unique<Registry::RegKeyImpl>(std::make_shared<Registry::Node>(u"fuzz", nullptr, std::move(item)));
  for (const ReadValue& value : values) {
    Common::String path;
    for (const Common::String& name : value.path) path += (path.empty() ? u"" : u"\\") + name;
    if (kept.count(path) == 0) continue;
    std::unique_ptr<Common::RegKey> key;
    if (!path.empty() && root->OpenSubkey(path.c_str(), key).IsFailure()) {
      why = "a key of a value read is gone";
      return false;
    }
    // What the text form carries: a list ending in an empty string loses it.
    Common::String type, text;
    Registry::SerializeValue(value.data, type, text);
    Common::RegValueData carried;
    (void)Registry::DeserializeValue(type, text, carried);
    Common::RegValueData again;
    if (Common::ReadValue(path.empty() ? *root : *key, value.name.c_str(), again).IsFailure() ||
        !(again == carried)) {
      why = "a value reads differently after the write-back";
      return false;
    }
  }
  root.reset();
  Disk reread{true, first, std::string()};
  bool also_duplicates = false;
  SetBackRound(reread, also_duplicates);
  if (!duplicates) {
    if (reread.file == first) return true;
    why = "the second round wrote other bytes";
    return false;
  }
  // Each round drops one empty string from the end of such lists: at most one round per line
  // break until the bytes stay.
  const size_t rounds = 2 + static_cast<size_t>(std::count(first.begin(), first.end(), '\n'));
  for (size_t round = 0; round < rounds; ++round) {
    const std::string previous = reread.file;
    SetBackRound(reread, also_duplicates);
    if (reread.file == previous) return true;
  }
  why = "the rounds do not settle";
  return false;
}

}  // namespace RegistryFuzz
