// The byte form "BXML": written bytes as literals, both versions read, damaged input.
#include "core/xml/binary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/file_object.h"
#include "tests/core/xml/xml_test_files.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;
using XmlTests::AddChild;
using XmlTests::Load;
using XmlTests::Save;

// Takes integers, so that character literals and values above 0x7F can stand in one list. Zero
// bytes are kept too, which a plain string literal would cut off.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

TEST(Bxml, WritesOneElementAsLiteralBytes) {
  XmlTag a("a");
  a.Text[0] = u"x";
  // Read from the seventh byte on: 00 is the name's number, 01 61 its length and letter, 00 the
  // attribute count, 01 the text count, 01 78 the text "x". The indent flag adds nothing in this
  // form.
  EXPECT_EQ(Save(a, kXmlBinary | kXmlIndent),
            Bytes({0x42, 0x58, 0x4D, 0x4C, 0x01, 0x01, 0x00, 0x01, 0x61, 0x00, 0x01, 0x01, 0x78}));
}

// A name is written as its number in the dictionary. A number equal to the count of names so far
// introduces a new one, followed by its length and letters. Here r is 0 and k is 1, so the
// children and the attribute "r" need the number only.
TEST(Bxml, NamesShareOneDictionary) {
  XmlTag r("r");
  r.setString("k", u"1");
  XmlTag* k = AddChild(r, "k");
  k->setString("r", u"");
  AddChild(r, "r");
  // An element has one text more than it has children, so two children need three texts, empty
  // ones included. They are written in turn: text, child, text, child, text.
  r.Text = {u"", u"t", u""};
  EXPECT_EQ(Save(r, kXmlBinary), Bytes({'B', 'X', 'M', 'L', 1, 1,
                                        0x00, 1, 'r', 1, 0x01, 1, 'k', 1, '1', 3, 0,  // r, k="1", 3 texts, ""
                                        0x01, 1, 0x00, 0, 1, 0,                      // k, r="", 1 text ""
                                        1, 't',                                      // "t"
                                        0x00, 0, 1, 0,                               // r, 1 text ""
                                        0}));                                        // ""
  XmlTests::Loaded again = Load(Save(r, kXmlBinary));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.line, 1u);
  EXPECT_EQ(again.column, 1u);
  EXPECT_EQ(again.root->Text, r.Text);
  EXPECT_EQ(again.root->Attributes, r.Attributes);
  EXPECT_EQ(again.root->Children[0]->Attributes, k->Attributes);
  EXPECT_EQ(again.root->Children[1]->Name, "r");
  EXPECT_EQ(again.root->Children[1]->Parent, again.root.get());
}

TEST(Bxml, NumbersUseSevenBitGroups) {
  struct Case {
    size_t length;
    std::string encoded;
  };
  // The lowest seven bits come first, and 0x80 marks that more follow. 300 is 2 * 128 + 44, so 44
  // is written as 0x2C | 0x80 = 0xAC, and then 0x02.
  const Case cases[] = {{127, Bytes({0x7F})}, {128, Bytes({0x80, 0x01})}, {300, Bytes({0xAC, 0x02})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    XmlTag a("a");
    a.Text[0] = Common::String(c.length, u'x');
    const std::string saved = Save(a, kXmlBinary);
    EXPECT_EQ(saved, Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 1, 'a', 0, 1}) + c.encoded + std::string(c.length, 'x'));
    XmlTests::Loaded again = Load(saved);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.root->Text[0], a.Text[0]);
  }
}

// In this version names are numbered from 1, so that 0 can end a list. A text is preceded by twice
// its length: 2 stands before "z" and 4 before "hi". An odd number marks the other kind of text,
// as with 3 before "n".
TEST(Bxml, ReadsVersionTwo) {
  // a with x="p" and y="q", text "z", no children.
  const std::string two_attributes = Bytes({'B', 'X', 'M', 'L', 2, 1, 1, 1, 'a', 2, 1, 'x', 2, 'p', 3, 1, 'y', 2, 'q',
                                            0, 2, 'z', 0});
  XmlTests::Loaded loaded = Load(two_attributes);
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.root->Name, "a");
  EXPECT_EQ(loaded.root->getString("x", u""), u"p");
  EXPECT_EQ(loaded.root->getString("y", u""), u"q");
  EXPECT_EQ(loaded.root->Text, std::vector<Common::String>{u"z"});
  // a with a child b (known index 1 reused as a text name) and an odd text item after it.
  const std::string nested = Bytes({'B', 'X', 'M', 'L', 2, 0, 1, 1, 'a', 0, 0, 2, 1, 'b', 0, 4, 'h', 'i', 0, 3, 'n',
                                    0});
  loaded = Load(nested);
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(loaded.root->Children.size(), 1u);
  EXPECT_EQ(loaded.root->Children[0]->Name, "b");
  EXPECT_EQ(loaded.root->Children[0]->Text, std::vector<Common::String>{u"hi"});
  EXPECT_EQ(loaded.root->Text, (std::vector<Common::String>{u"", u""}));  // the 8-bit text is dropped
}

// The 0 stands where the root's name number would be. The load succeeds and yields no tree, so a
// caller has to check for null even after a success.
TEST(Bxml, VersionTwoWithoutRootBuildsNothing) {
  XmlTests::Loaded loaded = Load(Bytes({'B', 'X', 'M', 'L', 2, 1, 0}));
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.root, nullptr);
}

// The second attribute refers to name 1 again with the value "2", which is dropped. The text
// reader treats a repeated name as a failure instead.
TEST(Bxml, DuplicateAttributesKeepTheFirstValue) {
  XmlTests::Loaded loaded = Load(Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 1, 'a', 2, 1, 1, 'n', 1, '1', 1, 1, '2', 1, 0}));
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.root->getString("n", u""), u"1");
}

TEST(Bxml, DamagedInputFails) {
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t file_error;  // 0: none
  };
  // Input that ends too early sets an error in the file, while bytes that break the format fail
  // the load and leave the file's error at 0. In 80 80 80 80 10 the last group is 16 << 28, which
  // is 2^32 and one too many. FF FF FF FF 0F is 2^32 - 1, still a valid number, so that row fails
  // for lack of text.
  const Case cases[] = {
      {"no version", "BXML", FileError::kReadIncomplete},
      {"version 3", Bytes({'B', 'X', 'M', 'L', 3, 1}), 0},
      {"text count 0", Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 1, 'a', 0, 0}), 0},
      {"six-byte number", Bytes({'B', 'X', 'M', 'L', 1, 1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), 0},
      {"number over 32 bits", Bytes({'B', 'X', 'M', 'L', 1, 1, 0x80, 0x80, 0x80, 0x80, 0x10}), 0},
      {"cut in a name", Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 5, 'a'}), FileError::kReadIncomplete},
      {"huge text length", Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 1, 'a', 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'x'}),
       FileError::kReadIncomplete},
      {"child missing", Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 1, 'a', 0, 2, 0}), FileError::kReadIncomplete},
      {"version 2 cut", Bytes({'B', 'X', 'M', 'L', 2, 1, 1, 1, 'a', 0, 2, 'z'}), FileError::kReadIncomplete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XmlTests::Loaded loaded = Load(c.bytes);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.file_error.GetCode(), c.file_error);
  }
}

TEST(Bxml, NestingIsBoundedAtOneThousandElements) {
  // Needs a depth of at least 2, since the root is always given two texts. The first loop writes
  // each further element with its first text, the innermost with its only one. The second adds the
  // closing empty text of every element that has a child.
  auto nested = [](int depth) {
    std::string bytes = Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 1, 'k', 0, 2, 0});
    for (int i = 1; i < depth; ++i) bytes += Bytes({0, 0, i + 1 < depth ? 2 : 1, 0});
    for (int i = 1; i < depth; ++i) bytes += Bytes({0});
    return bytes;
  };
  XmlTests::Loaded loaded = Load(nested(1000));
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(Save(*loaded.root, kXmlBinary), nested(1000));
  EXPECT_FALSE(Load(nested(1001)).ok);
}

TEST(Bxml, TooManyAttributesWriteNothing) {
  XmlTag a("a");
  for (int i = 0; i < 255; ++i) a.setString("n" + std::to_string(i), u"");
  XmlTests::Loaded loaded = Load(Save(a, kXmlBinary));
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.root->Attributes.size(), 255u);
  // The 256th attribute. 255 still survive a round trip above, but with one more not even the
  // header reaches the file, and the file's error is set.
  a.setString("one-more", u"");
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  XmlTag* const root = &a;
  SaveXml(root, file.get(), kXmlBinary);
  EXPECT_EQ(file->GetSize(), 0u);
  EXPECT_THAT(file->error, HasCode(FileError::kWriteFailed));
}

TEST(Bxml, TextsAreUtf8) {
  XmlTag a("a");
  a.Text[0] = u"\u00E9\xD83D\xDE00";
  // The length counts bytes, not units: two for U+00E9 and four for the surrogate pair make 6.
  EXPECT_EQ(Save(a, kXmlBinary), Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 1, 'a', 0, 1, 6, 0xC3, 0xA9, 0xF0, 0x9F, 0x98,
                                        0x80}));
  // The length is given because the constructor would otherwise stop at the zero.
  a.Text[0] = Common::String(u"a\0b", 3);  // a 0 unit survives both ways
  EXPECT_EQ(Save(a, kXmlBinary), Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 1, 'a', 0, 1, 3, 'a', 0, 'b'}));
  XmlTests::Loaded with_nul = Load(Save(a, kXmlBinary));
  ASSERT_TRUE(with_nul.ok);
  EXPECT_EQ(with_nul.root->Text[0], a.Text[0]);
  // A byte that is not UTF-8 becomes U+FFFD and the load succeeds, where the text reader fails.
  XmlTests::Loaded broken = Load(Bytes({'B', 'X', 'M', 'L', 1, 1, 0, 1, 'a', 0, 1, 1, 0xFF}));
  ASSERT_TRUE(broken.ok);
  EXPECT_EQ(broken.root->Text[0], u"\uFFFD");
}

}  // namespace
