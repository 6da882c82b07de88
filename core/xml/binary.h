// The byte form "BXML" of XML trees: element readers for its two versions, the event sink
// they report to, the sink that builds a tree, and the version 1 writer.
//
// Layout: "BXML", the version (1 or 2), one more byte, then the root element. Numbers are
// unsigned 32-bit values in 7-bit groups, least significant first; names are kept in one
// dictionary per document and written in full at their first appearance only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/common/string.h"
#include "core/include/file/file.h"
#include "core/xml/xml_tag.h"

// The attribute count of a version 1 element is one byte.
inline constexpr size_t kMaxBinaryAttributes = 255;
// A number takes at most five bytes; a longer one is damaged input.
inline constexpr int kMaxBinaryNumberBytes = 5;

// Receives the parts of a document in order. Every default does nothing.
class xml_reader_interface {
 public:
  virtual ~xml_reader_interface() = default;
  virtual void BeginDocument() {}
  virtual void EndDocument() {}
  virtual void StartElement(const std::string& /*name*/) {}
  virtual void EndElement() {}
  virtual void Attribute(const std::string& /*name*/, const Common::String& /*value*/) {}
  virtual void Characters(const Common::String& /*text*/) {}
  virtual void NarrowText(const std::string& /*text*/) {}
};

// The base of the element readers: the file, the sink and the name dictionary. Input is read
// in blocks as it is needed; a length never sizes a buffer before its bytes have come.
class xml_reader_core {
 public:
  xml_reader_core(i_file& file, xml_reader_interface& sink) : file_(file), sink_(sink) {}
  virtual ~xml_reader_core() = default;
  xml_reader_core(const xml_reader_core&) = delete;
  xml_reader_core& operator=(const xml_reader_core&) = delete;

  // Reads one element with everything inside it (a loop, at most kMaxXmlDepth deep) and
  // reports it to the sink. False at the first failure; version 2 also when no element
  // stands here (name index 0).
  virtual bool ReadElement() = 0;

  // True once the input was found damaged (beyond a file failure).
  bool Damaged() const { return damaged_; }

 protected:
  // Each is false when the input ends (0x40002 in the file) or is damaged.
  bool ReadByte(uint8_t& byte);
  bool ReadNumber(uint32_t& value);
  bool ReadBytes(uint32_t count, std::string& out);
  // A name; `none` is set, and nothing else read, for index 0 when `zero_ends` is true.
  bool ReadName(std::string& name, bool zero_ends, bool& none);
  bool Fail() {
    damaged_ = true;
    return false;
  }

  i_file& file_;
  xml_reader_interface& sink_;
  std::map<uint32_t, std::string> names_;

 private:
  bool Fill();

  std::vector<uint8_t> buffer_;
  size_t position_ = 0;
  bool damaged_ = false;
};

// Version 1: counted attributes and texts.
class xml_reader_binary_old : public xml_reader_core {
 public:
  using xml_reader_core::xml_reader_core;
  bool ReadElement() override;
};

// Version 2: lists ended by the name index 0, texts of either UTF-8 or 8-bit bytes.
class xml_reader_binary_new : public xml_reader_core {
 public:
  using xml_reader_core::xml_reader_core;
  bool ReadElement() override;

 private:
  bool ReadTextItem();
  // Reads the start of an element whose name is `name`: attributes and its first text.
  bool ReadStart(const std::string& name);
};

// Builds the tree into the caller's root pointer (borrowed for the reader's life).
class binary_reader : public xml_reader_interface {
 public:
  explicit binary_reader(XmlTag*& root) : root_(root) {}
  void BeginDocument() override;
  void EndDocument() override;
  void StartElement(const std::string& name) override;
  void EndElement() override;
  // The first value of a name stays.
  void Attribute(const std::string& name, const Common::String& value) override;
  // Replaces the innermost element's last text.
  void Characters(const Common::String& text) override;

 private:
  XmlTag*& root_;
  std::vector<XmlTag*> tagStack;
};

// Reads the rest of a document whose magic was read already: version bytes, then the root.
// True when it was read whole; a file failure stays in the file.
bool ReadBinaryXml(XmlTag*& root, i_file& file);

// Writes the tree in version 1 and returns whether the file has no failure afterwards. A
// tree with an element of more than 255 attributes or deeper than kMaxXmlDepth is not
// written at all: the file's error becomes 0x40003.
bool WriteBinaryXml(const XmlTag& root, o_file& file);

namespace XmlDetail {
// False when the tree nests deeper than kMaxXmlDepth or, for the byte form, an element has
// more than kMaxBinaryAttributes attributes.
bool TreeFitsLimits(const XmlTag& root, bool binary);
}  // namespace XmlDetail
