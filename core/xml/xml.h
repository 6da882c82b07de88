// Reading and writing XML documents: the text form and the byte form "BXML".
//
//   XmlTag* root = nullptr;
//   uint32_t line = 0, column = 0;
//   if (!LoadXml(root, file, line, column)) Report(line, column);  // root may hold a part
//   SaveXml(root, out, kXmlIndent | kXmlByteOrderMark);
//   delete root;
#pragma once
#include <cstdint>

#include "core/include/file/file.h"
#include "core/xml/xml_tag.h"

// Flags of SaveXml.
inline constexpr int kXmlIndent = 1;
inline constexpr int kXmlByteOrderMark = 2;
inline constexpr int kXmlNoDeclaration = 4;
inline constexpr int kXmlBinary = 8;  // the byte form; the other flags are then ignored

// Documents nest at most this many elements deep: a deeper one fails to load, and a tree
// deeper than this is not saved (0x40003, nothing written).
inline constexpr uint32_t kMaxXmlDepth = 1000;

// Deletes the tree in `root` and reads the document in `file` (text form, or the byte form
// when the file begins with "BXML") into it. `line` and `column` (both from 1) receive where
// the reader stopped: the problem on failure; 1 and 1 for the byte form. On failure `root`
// keeps what was built so far, for the caller to delete; a file failure stays in the file.
bool LoadXml(XmlTag*& root, i_file* file, uint32_t& line, uint32_t& column);

// Writes the tree in `root` to `file` and flushes it; a null root writes nothing. Failures
// (0x40004 for a short write) stay in the file's last error.
void SaveXml(XmlTag* const& root, o_file* file, int flags);
