// BXML reading in both versions and writing in version 1.
#include "core/xml/binary.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "core/common/safe_assert.h"
#include "core/xml/xml.h"
#include "enterprise/common/strings/utf8.h"

// Reports the literal assertion text with this line.
#define BXML_ASSERT_TEXT(text) ::Common::SafeAssert(text, __FILE__, __LINE__)

namespace {

// Size of one file request. Since Fill takes whole blocks, the file position can end up well past
// the root element, so nothing else can be read from the file right after a document.
constexpr size_t kBlock = 32768;

// The converter stops at a 0 byte, so the text comes over piece by piece between them.
Common::String FromUtf8(const std::string& bytes) {
  // For the bytes a, 0, b the first pass adds "a" and a 0 unit and moves start to 2; the second
  // finds no further 0, adds "b" and returns. Empty input makes one pass with an empty piece.
  Common::String text, piece;
  size_t start = 0;
  for (;;) {
    const size_t nul = bytes.find('\0', start);
    const size_t end = nul == std::string::npos ? bytes.size() : nul;
    Common::Utf8ToUtf16(piece, bytes.data() + start, end - start);
    text += piece;
    if (nul == std::string::npos) return text;
    text.push_back(u'\0');
    start = nul + 1;
  }
}

}  // namespace

// Both callers come here only when position_ has reached the end of the buffer, so the erase drops
// consumed bytes and position_ restarts at 0.
bool xml_reader_core::Fill() {
  if (file_.HasPendingFailure()) return false;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(position_));
  position_ = 0;
  const size_t old_size = buffer_.size();
  buffer_.resize(old_size + kBlock);
  uint64_t done = 0;
  file_.Read(buffer_.data() + old_size, kBlock, &done);
  // A count above the request would expose bytes that were never read, so it is taken as nothing
  // delivered.
  if (done > kBlock) done = 0;
  buffer_.resize(old_size + done);
  if (done != 0) return true;
  // Input that ends inside an element becomes a file error and leaves damaged_ unset; an error the
  // file reported itself is kept.
  if (!file_.HasPendingFailure()) file_.error = FileError::Make(FileError::kReadIncomplete, COMMON_ERROR_LOCATION());
  return false;
}

bool xml_reader_core::ReadByte(uint8_t& byte) {
  if (position_ == buffer_.size() && !Fill()) return false;
  byte = buffer_[position_++];
  return true;
}

bool xml_reader_core::ReadNumber(uint32_t& value) {
  value = 0;
  for (int i = 0; i < kMaxBinaryNumberBytes; ++i) {
    uint8_t byte = 0;
    if (!ReadByte(byte)) return false;
    // The fifth group holds the top four bits only.
    if (i == kMaxBinaryNumberBytes - 1 && (byte & 0xF0) != 0) return Fail();
    // The bytes AC 02 give 0x2C | (2 << 7) = 300; a clear top bit marks the last group.
    value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return true;
  }
  return Fail();
}

bool xml_reader_core::ReadBytes(uint32_t count, std::string& out) {
  out.clear();
  // The string grows only by bytes that have arrived, so a huge count in a short file ends in
  // Fill's error instead of a huge allocation. After a failure `out` holds a partial value.
  while (out.size() < count) {
    if (position_ == buffer_.size() && !Fill()) return false;
    const size_t take = std::min<size_t>(count - out.size(), buffer_.size() - position_);
    out.append(reinterpret_cast<const char*>(buffer_.data() + position_), take);
    position_ += take;
  }
  return true;
}

// An index not seen before is followed by the name's length and bytes, a known one by nothing.
// Without `zero_ends`, index 0 is an ordinary name, as version 1 needs.
bool xml_reader_core::ReadName(std::string& name, bool zero_ends, bool& none) {
  none = false;
  uint32_t index = 0;
  if (!ReadNumber(index)) return false;
  if (index == 0 && zero_ends) {
    none = true;
    return true;
  }
  const auto known = names_.find(index);
  if (known != names_.end()) {
    name = known->second;
    return true;
  }
  uint32_t length = 0;
  if (!ReadNumber(length) || !ReadBytes(length, name)) return false;
  names_.emplace(index, name);
  return true;
}

// A root with one leaf child has a text count of 2. Its first text is read and 1 pushed, then
// lowered to 0 for the child. The child pushes 0, closes at once, the root's second text is read,
// and the root closes too.
bool xml_reader_binary_old::ReadElement() {
  std::vector<uint32_t> remaining;  // children still to read, per open element
  std::string bytes;
  bool none = false;
  for (;;) {
    // The start of an element.
    std::string name;
    if (!ReadName(name, false, none)) return false;
    sink_.StartElement(name);
    uint8_t count = 0;
    if (!ReadByte(count)) return false;
    for (uint8_t i = 0; i < count; ++i) {
      std::string attribute;
      if (!ReadName(attribute, false, none)) return false;
      uint32_t length = 0;
      if (!ReadNumber(length) || !ReadBytes(length, bytes)) return false;
      sink_.Attribute(attribute, FromUtf8(bytes));
    }
    uint32_t texts = 0;
    if (!ReadNumber(texts)) return false;
    // The count is the number of children plus one; a 0 let through would wrap to 4294967295 in
    // the subtraction below.
    if (texts == 0) {
      BXML_ASSERT_TEXT("textCount");
      return Fail();
    }
    uint32_t length = 0;
    if (!ReadNumber(length) || !ReadBytes(length, bytes)) return false;
    sink_.Characters(FromUtf8(bytes));
    remaining.push_back(texts - 1);
    // Close finished elements; each closed child is followed by its parent's next text.
    while (remaining.back() == 0) {
      sink_.EndElement();
      remaining.pop_back();
      // The root has no parent, so no text follows it and the loop must stop before reading one.
      if (remaining.empty()) return !file_.HasPendingFailure();
      if (!ReadNumber(length) || !ReadBytes(length, bytes)) return false;
      sink_.Characters(FromUtf8(bytes));
    }
    --remaining.back();
    // A child is due here, so an element already open at the depth limit refuses it before the
    // sink hears of it.
    if (remaining.size() >= kMaxXmlDepth) return Fail();
  }
}

// The low bit of the size tells the encoding and the rest is the byte count: 10 means five UTF-8
// bytes, 11 five 8-bit bytes.
bool xml_reader_binary_new::ReadTextItem() {
  uint32_t size = 0;
  std::string bytes;
  if (!ReadNumber(size) || !ReadBytes(size / 2, bytes)) return false;
  if ((size & 1) == 0) {
    sink_.Characters(FromUtf8(bytes));
  } else {
    sink_.NarrowText(bytes);
  }
  return true;
}

bool xml_reader_binary_new::ReadStart(const std::string& name) {
  sink_.StartElement(name);
  std::string bytes;
  for (;;) {
    std::string attribute;
    bool none = false;
    if (!ReadName(attribute, true, none)) return false;
    if (none) break;
    uint32_t length = 0;
    if (!ReadNumber(length)) return false;
    if ((length & 1) != 0) BXML_ASSERT_TEXT("(textLength & 1) == 0");
    if (!ReadBytes(length / 2, bytes)) return false;
    sink_.Attribute(attribute, FromUtf8(bytes));
  }
  return ReadTextItem();
}

// Without counts, the name index after a text decides: 0 closes the innermost element, any other
// starts a child. A closed child is followed by its parent's next text, a closed root by nothing.
bool xml_reader_binary_new::ReadElement() {
  std::string name;
  bool none = false;
  if (!ReadName(name, true, none) || none) return false;
  if (!ReadStart(name)) return false;
  size_t depth = 1;
  while (depth > 0) {
    if (!ReadName(name, true, none)) return false;
    if (none) {
      sink_.EndElement();
      if (--depth == 0) break;
      if (!ReadTextItem()) return false;
      continue;
    }
    if (depth >= kMaxXmlDepth) return Fail();
    if (!ReadStart(name)) return false;
    ++depth;
  }
  return !file_.HasPendingFailure();
}

void binary_reader::BeginDocument() { tagStack.clear(); }

// ReadBinaryXml calls this after a failed read as well, so elements that broken input left open
// are reported here.
void binary_reader::EndDocument() {
  if (!tagStack.empty()) BXML_ASSERT_TEXT("!tagStack.size()");
}

// The tag is linked to the root pointer or its parent at once, so a read that breaks off leaves a
// partial tree with the caller. The stack only borrows the tags. A new root deletes the old one,
// so the caller's pointer must be null or own a tree.
void binary_reader::StartElement(const std::string& name) {
  XmlTag* tag = new XmlTag(name);
  if (tagStack.empty()) {
    delete root_;
    root_ = tag;
  } else {
    XmlTag* parent = tagStack.back();
    parent->insertChild(parent->Text.size(), tag);
  }
  tagStack.push_back(tag);
}

void binary_reader::EndElement() {
  if (!tagStack.empty()) tagStack.pop_back();
}

void binary_reader::Attribute(const std::string& name, const Common::String& value) {
  if (tagStack.empty()) {
    BXML_ASSERT_TEXT("tagStack.size()");
    return;
  }
  tagStack.back()->Attributes.emplace(name, value);
}

void binary_reader::Characters(const Common::String& text) {
  if (tagStack.empty()) {
    BXML_ASSERT_TEXT("tagStack.size()");
    return;
  }
  if (tagStack.back()->Text.empty()) {
    BXML_ASSERT_TEXT("tagStack.back()->Text.size()");
    return;
  }
  tagStack.back()->Text.back() = text;
}

bool ReadBinaryXml(XmlTag*& root, i_file& file) {
  uint8_t version[2] = {0, 0};
  Read(file, version, sizeof version);
  if (file.HasPendingFailure()) return false;
  binary_reader sink(root);
  std::unique_ptr<xml_reader_core> reader;
  if (version[0] == 1) {
    reader = std::make_unique<xml_reader_binary_old>(file, sink);
  } else if (version[0] == 2) {
    reader = std::make_unique<xml_reader_binary_new>(file, sink);
  } else {
    return false;
  }
  sink.BeginDocument();
  reader->ReadElement();
  sink.EndDocument();
  // Both are asked because a malformed number sets only the damage flag and a short file only the
  // file's error.
  return !reader->Damaged() && !file.HasPendingFailure();
}

namespace {

// Collects one document in memory. The dictionary is shared by tag and attribute names and must
// match the order of output, so one writer serves one document.
class BinaryWriter {
 public:
  void Number(uint32_t value) {
    // 300 is written as AC 02, the form ReadNumber takes apart.
    while (value >= 0x80) {
      out_.push_back(static_cast<char>(0x80 | (value & 0x7F)));
      value >>= 7;
    }
    out_.push_back(static_cast<char>(value));
  }
  void Name(const std::string& name) {
    // The size is taken before the insertion, so names are numbered 0, 1, 2 in order of first
    // appearance; a repeated name keeps its number.
    const auto [entry, fresh] = names_.emplace(name, static_cast<uint32_t>(names_.size()));
    Number(entry->second);
    if (!fresh) return;
    Number(static_cast<uint32_t>(name.size()));
    out_ += name;
  }
  void Text(std::u16string_view text) {
    // The converter stops at a 0 unit, so the text goes over piece by piece between them.
    std::string bytes, piece;
    size_t start = 0;
    for (;;) {
      const size_t nul = text.find(u'\0', start);
      const size_t end = nul == std::u16string_view::npos ? text.size() : nul;
      Common::Utf16ToUtf8(piece, text.data() + start, end - start);
      bytes += piece;
      if (nul == std::u16string_view::npos) break;
      bytes.push_back('\0');
      start = nul + 1;
    }
    // The length counts converted bytes, not UTF-16 units, so it can be written only after the
    // conversion.
    Number(static_cast<uint32_t>(bytes.size()));
    out_ += bytes;
  }
  void Start(const XmlTag& tag) {
    Name(tag.Name);
    // One byte holds the count; WriteBinaryXml has refused trees with more than 255 attributes on
    // an element before this runs.
    out_.push_back(static_cast<char>(tag.Attributes.size()));
    for (const auto& [name, value] : tag.Attributes) {
      Name(name);
      Text(value);
    }
    if (tag.Text.size() != tag.Children.size() + 1) BXML_ASSERT_TEXT("tag->Text.size() == (tag->Children.size() + 1)");
    // The count comes from the children, as the loop in WriteBinaryXml writes one text after each
    // child; TextAt supplies an empty text where the tag lacks one.
    Number(static_cast<uint32_t>(tag.Children.size() + 1));
    Text(TextAt(tag, 0));
  }
  static std::u16string_view TextAt(const XmlTag& tag, size_t i) {
    return i < tag.Text.size() ? tag.Text[i].view() : std::u16string_view();
  }
  std::string& Bytes() { return out_; }

 private:
  std::map<std::string, uint32_t> names_;
  std::string out_;
};

}  // namespace

bool WriteBinaryXml(const XmlTag& root, o_file& file) {
  // Checked before any output, so a refused tree leaves nothing in the file.
  if (!XmlDetail::TreeFitsLimits(root, true)) {
    if (!file.HasPendingFailure()) file.error = FileError::Make(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
    return false;
  }
  BinaryWriter writer;
  std::string& out = writer.Bytes();
  out += "BXML";
  out.push_back(1);
  out.push_back(1);
  struct Frame {
    const XmlTag* tag;
    size_t next;
  };
  std::vector<Frame> stack;
  writer.Start(root);
  stack.push_back({&root, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.tag->Children.size()) {
      stack.pop_back();
      if (!stack.empty()) {
        Frame& parent = stack.back();
        // `next` was advanced when the child started, so after the first child it is 1 and picks
        // the text that follows that child.
        writer.Text(BinaryWriter::TextAt(*parent.tag, parent.next));
      }
      continue;
    }
    // The child is fetched and `next` advanced before the push below, which may move the frames
    // and invalidate `frame`.
    const XmlTag* child = frame.tag->Children[frame.next++];
    writer.Start(*child);
    stack.push_back({child, 0});
  }
  Write(file, out.data(), out.size());
  return !file.HasPendingFailure();
}
