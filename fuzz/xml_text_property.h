// The property the XML text fuzz target checks, shared with the test that replays its inputs:
// a document that loads, saved, loaded and saved again gives the same text; without
// "xml:space" anywhere, a save without indentation also gives back the same tree. Under
// preservation the reader keeps the line breaks the writer lays out as text, so such a tree
// grows by them every round: for it only the loading of what was saved is checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/file/memfile.h"
#include "core/xml/xml.h"
#include "fuzz/xml_tree_equal.h"

namespace XmlFuzz {

// The tree of the document in `bytes`, or null when it does not load.
inline std::unique_ptr<XmlTag> LoadBytes(const void* bytes, size_t size) {
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  Write(*file, bytes, size);
  file->Rewind();
  XmlTag* root = nullptr;
  uint32_t line = 0, column = 0;
  const bool ok = LoadXml(root, file.get(), line, column);
  std::unique_ptr<XmlTag> owned(root);
  if (!ok) owned.reset();
  return owned;
}

// The bytes SaveXml writes; false when the save failed.
inline bool SaveBytes(const XmlTag& root, int flags, std::string& out) {
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  XmlTag* const pointer = const_cast<XmlTag*>(&root);
  SaveXml(pointer, file.get(), flags);
  if (file->HasPendingFailure()) return false;
  const void* data = file->GetData();
  out = data == nullptr ? std::string() : std::string(static_cast<const char*>(data), file->GetSize());
  return true;
}

// True when the input does not load as a text document, or round-trips as described above.
// `why` says what broke.
inline bool TextRoundTripHolds(const uint8_t* data, size_t size, std::string& why) {
  if (size >= 4 && std::string(reinterpret_cast<const char*>(data), 4) == "BXML") return true;
  std::unique_ptr<XmlTag> first = LoadBytes(data, size);
  if (first == nullptr) return true;
  const bool compare_trees = !HasSpaceAttribute(*first);
  for (const int flags : {0, kXmlIndent | kXmlByteOrderMark}) {
    std::string saved;
    if (!SaveBytes(*first, flags, saved)) {
      why = "the first save failed";
      return false;
    }
    std::unique_ptr<XmlTag> second = LoadBytes(saved.data(), saved.size());
    if (second == nullptr) {
      why = "the saved text does not load: " + saved;
      return false;
    }
    if (!compare_trees) continue;
    std::string again;
    if (!SaveBytes(*second, flags, again) || again != saved) {
      why = "the second save differs: [" + saved + "] [" + again + "]";
      return false;
    }
    if (flags == 0 && compare_trees && !TreesEqual(first.get(), second.get())) {
      why = "the tree read back differs: " + saved;
      return false;
    }
  }
  return true;
}

}  // namespace XmlFuzz
