// Loading and saving XML through memory files, for the XML tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/file/memfile.h"
#include "core/xml/xml.h"

namespace XmlTests {

struct Loaded {
  bool ok = false;
  std::unique_ptr<XmlTag> root;
  uint32_t line = 0;
  uint32_t column = 0;
  Common::Error file_error;
};

inline Loaded Load(const std::string& bytes) {
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  Write(*file, bytes.data(), bytes.size());
  file->Rewind();
  Loaded loaded;
  XmlTag* root = nullptr;
  loaded.ok = LoadXml(root, file.get(), loaded.line, loaded.column);
  loaded.root.reset(root);
  loaded.file_error = file->error;
  return loaded;
}

inline std::string Save(const XmlTag& root, int flags) {
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  XmlTag* const pointer = const_cast<XmlTag*>(&root);
  SaveXml(pointer, file.get(), flags);
  const void* data = file->GetData();
  return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), file->GetSize());
}

// Adds a child named `name` at the end of `parent` and returns it.
inline XmlTag* AddChild(XmlTag& parent, const char* name) {
  XmlTag* child = new XmlTag(name);
  parent.insertChild(parent.Text.size(), child);
  return child;
}

}  // namespace XmlTests
