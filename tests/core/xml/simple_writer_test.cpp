// The XML text writer: layout, escaping and comments as literal bytes, and that what it
// writes reads back.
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

// The line a save puts first unless kXmlNoDeclaration is set. It ends in CRLF like the writer's
// other line breaks, so the root tag starts on a line of its own.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

TEST(XmlTextWriter, IndentsNestedElements) {
  XmlTag r("r");
  XmlTag* k = AddChild(r, "k");
  AddChild(*k, "v");
  // An empty element below the root is closed as "<v />" when indenting, with a space that the
  // unindented form "<r/>" does not have.
  EXPECT_EQ(Save(r, kXmlIndent | kXmlNoDeclaration), "<r>\r\n\t<k>\r\n\t\t<v />\r\n\t</k>\r\n</r>\r\n");
  XmlTests::Loaded again = Load(Save(r, kXmlIndent));
  ASSERT_TRUE(again.ok);
  // Text holds one entry more than Children: entry i stands before child i and the last one
  // follows the last child. The entries are empty here because the reader drops the line breaks
  // and tabs that indentation added, so layout does not turn into content.
  EXPECT_EQ(again.root->Text, (std::vector<Common::String>{u"", u""}));
  EXPECT_EQ(again.root->Children[0]->Text, (std::vector<Common::String>{u"", u""}));
  EXPECT_EQ(again.root->Children[0]->Children[0]->Text, std::vector<Common::String>{u""});
}

TEST(XmlTextWriter, DeclarationAndByteOrderMark) {
  XmlTag r("r");
  EXPECT_EQ(Save(r, 0), std::string(kDeclaration) + "<r/>\r\n");
  // The three mark bytes come before the declaration, which has to follow them directly.
  EXPECT_EQ(Save(r, kXmlByteOrderMark), std::string("\xEF\xBB\xBF") + kDeclaration + "<r/>\r\n");
  // With indentation an empty root still gets a start and an end tag on separate lines, unlike an
  // empty child.
  EXPECT_EQ(Save(r, kXmlIndent | kXmlNoDeclaration), "<r>\r\n</r>\r\n");
}

TEST(XmlTextWriter, WithoutIndentationOnlySpacesBetweenChildrenBreakLines) {
  XmlTag a("a");
  AddChild(a, "b");
  AddChild(a, "c");
  // Text[0] stands before b, Text[1] between b and c, and Text[2] after c. Only the middle one
  // lies between two children, so only its space may become a line break.
  a.Text = {u"", u" ", u""};
  EXPECT_EQ(Save(a, kXmlNoDeclaration), "<a><b/>\r\n<c/></a>\r\n");
  // Each edge space of the middle text becomes a CRLF of its own: " y " is written as break, y,
  // break. The load below turns both breaks back into spaces.
  a.Text = {u"x", u" y ", u"z"};
  EXPECT_EQ(Save(a, kXmlNoDeclaration), "<a>x<b/>\r\ny\r\n<c/>z</a>\r\n");
  XmlTests::Loaded again = Load(Save(a, 0));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.root->Text, (std::vector<Common::String>{u"x", u" y ", u"z"}));
  // A line break right after the start tag would be dropped by the reader.
  a.Text = {u" ", u" ", u" "};
  // The first and last texts touch the parent's own tags, so their spaces are written as
  // references; the middle one is still a plain line break.
  EXPECT_EQ(Save(a, kXmlNoDeclaration), "<a>&#32;<b/>\r\n<c/>&#32;</a>\r\n");
  again = Load(Save(a, 0));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.root->Text, (std::vector<Common::String>{u" ", u" ", u" "}));
}

TEST(XmlTextWriter, IndentedTextsAroundChildren) {
  XmlTag a("a");
  XmlTag* b = AddChild(a, "b");
  // A quote needs no escape in element text, and an element that holds only text stays on one line
  // even when indented.
  b->Text[0] = u"\"3\"";
  a.Text = {u"x", u"y"};
  EXPECT_EQ(Save(a, kXmlIndent | kXmlNoDeclaration), "<a>\r\n\tx\r\n\t<b>\"3\"</b>\r\n\ty\r\n</a>\r\n");
}

TEST(XmlTextWriter, EscapesTextsSoThatTheyReadBack) {
  struct Case {
    Common::String text;
    const char* written;
  };
  const Case cases[] = {
      {u" x", "&#32;x"},
      {u"x ", "x&#32;"},
      {u"x  y", "x &#32;y"},
      {u" ", "&#32;"},
      {u"a\nb", "<![CDATA[a\r\nb]]>"},
      {u"a\nb]]>", "a&#10;b]]>"},
      {u"]]>a\nb", "]]>a&#10;b"},
      {u"a\nb]]", "<![CDATA[a\r\nb]]]]>"},
      {u"a\n\tb\xD83D\xDE00", "<![CDATA[a\r\n\tb\xF0\x9F\x98\x80]]>"},
      {u"a\n\xDC00", "a&#10;&#56320;"},
      {u"a\r\nb", "a&#13;&#10;b"},
      {u"\t<&>\"'", "&#9;&lt;&amp;>\"'"},
      {u"\xD83D\xDE00\u00E9", "\xF0\x9F\x98\x80\xC3\xA9"},
      {u"\xD800x\xFFFE", "&#55296;x&#65534;"},
      {Common::String(1, u'\0'), "&#0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    XmlTag r("r");
    r.Text[0] = c.text;
    EXPECT_EQ(Save(r, kXmlNoDeclaration), std::string("<r>") + c.written + "</r>\r\n");
    // Reading back needs a reader that takes references such as &#0; and &#56320;, which the XML
    // standard does not allow.
    XmlTests::Loaded again = Load(Save(r, 0));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.root->Text[0], c.text);
  }
}

TEST(XmlTextWriter, EscapesAttributeValues) {
  XmlTag r("r");
  // Set before a but written after it: attributes do not come out in the order they were set.
  r.setString("b", u" a\"<&\n ");
  r.setString("a", u"x  y");
  // The quote is escaped because it delimits the value. The line feed must be a reference, since
  // XML readers turn a literal one inside a value into a space.
  EXPECT_EQ(Save(r, kXmlNoDeclaration), "<r a=\"x &#32;y\" b=\"&#32;a&quot;&lt;&amp;&#10;&#32;\"/>\r\n");
  XmlTests::Loaded again = Load(Save(r, 0));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.root->Attributes, r.Attributes);
}

TEST(XmlTextWriter, EscapesEachSpecialUnitOfAValue) {
  struct Case {
    Common::String value;
    const char* written;
  };
  // Values have no CDATA form, so tab, line feed and carriage return are always references here.
  // An unpaired surrogate is written as its own number: 0xDBFF gives &#56319;.
  const Case cases[] = {
      {u"<", "&lt;"},
      {u"&", "&amp;"},
      {u"\"", "&quot;"},
      {u">'", ">'"},
      {u"\t\n\r", "&#9;&#10;&#13;"},
      {u"\x01\x1F", "&#1;&#31;"},
      {u"a b", "a b"},
      {u"a  b ", "a &#32;b&#32;"},
      {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
      {u"\xDBFF\xFFFF", "&#56319;&#65535;"},
      {u"plain<&\"text", "plain&lt;&amp;&quot;text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    XmlTag r("r");
    r.setString("v", c.value);
    EXPECT_EQ(Save(r, kXmlNoDeclaration), std::string("<r v=\"") + c.written + "\"/>\r\n");
    XmlTests::Loaded again = Load(Save(r, 0));
    ASSERT_TRUE(again.ok);
    // The empty default cannot hide a lost attribute, because no value in the table is empty.
    EXPECT_EQ(again.root->getString("v", u""), c.value);
  }
}

// Texts are escaped in blocks: a unit that needs a look is found at any offset of a text of
// any length, and the plain units around it are kept.
TEST(XmlTextWriter, EscapesAtEveryOffsetOfATextOfAnyLength) {
  struct Special {
    Common::String unit;
    const char* in_text;
    const char* in_value;
  };
  // Only the quote differs between the two columns. Several rows sit on the edges of the UTF-8
  // lengths: 0x7F takes one byte, 0x80 and 0x07FF two, 0x0800 three, and the pair D800 DC00 four.
  // In DBFF DBFF DFFF the first unit has no partner and becomes a reference, while the other two
  // form a pair. The low byte of 0x263C is 0x3C, the code of "<", so a test on that byte alone
  // would escape it wrongly.
  const Special specials[] = {
      {u"<", "&lt;", "&lt;"}, {u"&", "&amp;", "&amp;"}, {u"\"", "\"", "&quot;"}, {u" ", " ", " "},
      {u"\t", "&#9;", "&#9;"}, {u"\u00E9", "\xC3\xA9", "\xC3\xA9"}, {u"\xDC00", "&#56320;", "&#56320;"},
      {u">", ">", ">"}, {u"\r", "&#13;", "&#13;"}, {u"\x1F", "&#31;", "&#31;"},
      {u"\x7F", "\x7F", "\x7F"}, {u"\x80", "\xC2\x80", "\xC2\x80"}, {u"\u07FF", "\xDF\xBF", "\xDF\xBF"},
      // Units whose low byte alone would be plain or markup.
      {u"\u0141", "\xC5\x81", "\xC5\x81"}, {u"\u263C", "\xE2\x98\xBC", "\xE2\x98\xBC"},
      {u"\u0800", "\xE0\xA0\x80", "\xE0\xA0\x80"}, {u"\uD7FF", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {u"\uE000", "\xEE\x80\x80", "\xEE\x80\x80"}, {u"\uFFFD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {u"\xFFFE", "&#65534;", "&#65534;"}, {u"\xFFFF", "&#65535;", "&#65535;"},
      {u"\xD800\xDC00", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {u"\xD800", "&#55296;", "&#55296;"},
      {u"\xDBFF\xDBFF\xDFFF", "&#56319;\xF4\x8F\xBF\xBF", "&#56319;\xF4\x8F\xBF\xBF"},
      {u"\xDFFF\xD800", "&#57343;&#55296;", "&#57343;&#55296;"}, {Common::String(1, u'\0'), "&#0;", "&#0;"},
  };
  for (const Special& special : specials) {
    // Both runs hold at least one letter, which keeps the unit away from the ends, where a space
    // would be written as a reference. The two loops give 190 layouts for each unit.
    for (size_t k = 1; k < 20; ++k) {
      for (size_t m = 1; k + m <= 20; ++m) {
        SCOPED_TRACE(std::string(special.in_value) + " at " + std::to_string(k) + " of " + std::to_string(k + m + 1));
        const Common::String text = Common::String(k, u'a') + special.unit + Common::String(m, u'b');
        const std::string a(k, 'a'), b(m, 'b');
        XmlTag r("r");
        r.Text[0] = text;
        r.setString("v", text);
        EXPECT_EQ(Save(r, kXmlNoDeclaration),
                  "<r v=\"" + a + special.in_value + b + "\">" + a + special.in_text + b + "</r>\r\n");
      }
    }
  }
}

// A unit that ends a text or begins it, after or before runs of any length; only a space
// there is a reference.
TEST(XmlTextWriter, EscapesAUnitAtEitherEndOfATextOfAnyLength) {
  struct Special {
    Common::String unit;
    const char* written;
  };
  const Special specials[] = {
      {u"<", "&lt;"},
      {u"\xD800", "&#55296;"},
      {u"\xDC00", "&#56320;"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\x01", "&#1;"},
      {u" ", "&#32;"},
  };
  for (const Special& special : specials) {
    // At k = 0 the unit is the whole text and the whole value, so it is first and last at once.
    for (size_t k = 0; k < 20; ++k) {
      SCOPED_TRACE(std::string(special.written) + " beside " + std::to_string(k));
      const std::string a(k, 'a');
      XmlTag r("r");
      // The text ends with the unit and the value begins with it, so one save covers both ends.
      r.Text[0] = Common::String(k, u'a') + special.unit;
      r.setString("v", special.unit + Common::String(k, u'a'));
      EXPECT_EQ(Save(r, kXmlNoDeclaration),
                std::string("<r v=\"") + special.written + a + "\">" + a + special.written + "</r>\r\n");
    }
  }
}

// A text with a line break goes as CDATA wherever the break and the units beside it fall,
// unless one of them may not stand there; a value never does.
TEST(XmlTextWriter, LineBreakAtEveryOffsetOfATextOfAnyLength) {
  struct Beside {
    Common::String unit;
    const char* in_cdata;  // null: the text is escaped instead
    const char* escaped;
  };
  // The unit stands directly before the line feed. A null marks what CDATA cannot carry: "]]>"
  // would close the section early, and the others need a reference.
  const Beside besides[] = {
      {u"", "", ""},
      {u"\n", "\r\n", "&#10;"},
      {u"\t", "\t", "&#9;"},
      {u"]]", "]]", "]]"},
      {u"<&\"", "<&\"", "&lt;&amp;&quot;"},
      {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {u"\x7F", "\x7F", "\x7F"},
      {u"]]>", nullptr, "]]>"},
      {u"\r", nullptr, "&#13;"},
      {u"\xD83D", nullptr, "&#55357;"},
      {u"\xDE00", nullptr, "&#56832;"},
      {u"\xFFFF", nullptr, "&#65535;"},
  };
  for (const Beside& beside : besides) {
    for (size_t k = 0; k < 20; ++k) {
      for (size_t m = 0; k + m < 20; ++m) {
        SCOPED_TRACE(std::string(beside.escaped) + " at " + std::to_string(k) + ", then " + std::to_string(m));
        const std::string a(k, 'a'), b(m, 'b');
        XmlTag r("r");
        r.Text[0] = Common::String(k, u'a') + beside.unit + u"\n" + Common::String(m, u'b');
        r.setString("v", r.Text[0]);
        // The value doubles as the expected text when CDATA is ruled out, since both are then
        // escaped alike.
        const std::string value = a + beside.escaped + "&#10;" + b;
        const std::string text =
            beside.in_cdata != nullptr ? "<![CDATA[" + a + beside.in_cdata + "\r\n" + b + "]]>" : value;
        EXPECT_EQ(Save(r, kXmlNoDeclaration), "<r v=\"" + value + "\">" + text + "</r>\r\n");
      }
    }
  }
}

// Names of every length and indentation deeper than a few tabs, each laid out in full.
TEST(XmlTextWriter, NamesOfAnyLengthAtAnyDepth) {
  constexpr size_t kDepth = 40;
  // Name i has i + 1 letters, so names stay distinct after the alphabet wraps: name 0 is "a" and
  // name 26 is 27 times "a".
  auto name = [](size_t i) { return std::string(i + 1, static_cast<char>('a' + i % 26)); };
  XmlTag root(name(0));
  XmlTag* tip = &root;
  for (size_t i = 1; i < kDepth; ++i) tip = AddChild(*tip, name(i).c_str());
  tip->setString(name(kDepth).c_str(), u"x");
  tip->Text[0] = u"t";
  std::string expected;
  for (size_t i = 0; i + 1 < kDepth; ++i) expected += std::string(i, '\t') + "<" + name(i) + ">\r\n";
  // The innermost element has text and no children, so its start tag, text and end tag share one
  // line at 39 tabs.
  expected += std::string(kDepth - 1, '\t') + "<" + name(kDepth - 1) + " " + name(kDepth) + "=\"x\">t</" +
              name(kDepth - 1) + ">\r\n";
  // The test runs before the decrement, so the body sees 38 down to 0 and the unsigned index is
  // never used after wrapping.
  for (size_t i = kDepth - 1; i-- > 0;) expected += std::string(i, '\t') + "</" + name(i) + ">\r\n";
  EXPECT_EQ(Save(root, kXmlIndent | kXmlNoDeclaration), expected);
  // The closing tags at 17 and 16 tabs, written by the two ways of indenting.
  EXPECT_NE(expected.find("\r\n" + std::string(17, '\t') + "</rrrrrrrrrrrrrrrrrr>\r\n" + std::string(16, '\t') +
                          "</qqqqqqqqqqqqqqqqq>\r\n"),
            std::string::npos);
}

TEST(XmlTextWriter, PlainTextsOfAnyLengthAreWrittenAsTheyAre) {
  for (size_t size = 1; size <= 40; ++size) {
    SCOPED_TRACE(size);
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + i % 26);
    XmlTag r("r");
    // Widening each char to one unit is exact here, as the bytes are all ASCII letters.
    r.Text[0] = Common::String(bytes.begin(), bytes.end());
    r.setString("v", r.Text[0]);
    EXPECT_EQ(Save(r, kXmlNoDeclaration), "<r v=\"" + bytes + "\">" + bytes + "</r>\r\n");
  }
}

TEST(XmlTextWriter, WritesCommentTags) {
  XmlTag r("r");
  XmlTag* comment = AddChild(r, kXmlCommentTagName);
  comment->Text[0] = u"a--b\n-";
  // XML forbids "--" inside a comment, so a zero-width space (E2 80 8B) is put between the
  // hyphens. The last hyphen may stay because a space parts it from "-->".
  EXPECT_EQ(Save(r, kXmlNoDeclaration), "<r><!-- a-\xE2\x80\x8B-b\r\n- --></r>\r\n");
  comment->Text[0] = u"\xDC00";
  // Comments have no references either, so a lone surrogate is replaced by U+FFFD and, unlike in
  // texts and values, its number is lost.
  EXPECT_EQ(Save(r, kXmlNoDeclaration), "<r><!-- \xEF\xBF\xBD --></r>\r\n");
}

TEST(XmlTextWriter, TreeDeeperThanTheLimitIsNotWritten) {
  // The root counts as level one, so chain(1000) has exactly 1000 nested elements.
  auto chain = [](int depth) {
    auto root = std::make_unique<XmlTag>("k");
    XmlTag* tip = root.get();
    for (int i = 1; i < depth; ++i) tip = AddChild(*tip, "k");
    return root;
  };
  // The temporary tree lives until the end of the full expression, so it outlasts the save.
  // Loading shows that the reader takes this depth as well.
  EXPECT_TRUE(Load(Save(*chain(1000), 0)).ok);
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  std::unique_ptr<XmlTag> deep = chain(1001);
  XmlTag* const root = deep.get();
  SaveXml(root, file.get(), kXmlIndent);
  // The refusal leaves no partial output, not even the declaration, and is reported through the
  // file's error.
  EXPECT_EQ(file->GetSize(), 0u);
  EXPECT_THAT(file->error, HasCode(FileError::kWriteFailed));
}

// Elements below a comment tag are not written but count for the depth.
TEST(XmlTextWriter, ElementsBelowACommentCountForTheDepth) {
  // The root and the comment tag take two levels: 998 more make 1000, which is written, and 999
  // make 1001, which is refused.
  for (const int below : {998, 999}) {
    SCOPED_TRACE(below);
    XmlTag r("r");
    XmlTag* tip = AddChild(r, kXmlCommentTagName);
    tip->Text[0] = u"c";
    for (int i = 0; i < below; ++i) tip = AddChild(*tip, "k");
    std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
    XmlTag* const root = &r;
    SaveXml(root, file.get(), kXmlNoDeclaration);
    if (below == 998) {
      EXPECT_EQ(std::string(static_cast<const char*>(file->GetData()), file->GetSize()), "<r><!-- c --></r>\r\n");
      EXPECT_TRUE(file->error.IsSuccess());
    } else {
      EXPECT_EQ(file->GetSize(), 0u);
      EXPECT_THAT(file->error, HasCode(FileError::kWriteFailed));
    }
  }
}

TEST(XmlTextWriter, NullRootWritesNothing) {
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  XmlTag* const root = nullptr;
  SaveXml(root, file.get(), kXmlIndent);
  // A null root is no error: the file stays empty, without a declaration although the flags ask
  // for one, and its error stays at success, unlike for a tree that is too deep.
  EXPECT_EQ(file->GetSize(), 0u);
  EXPECT_TRUE(file->error.IsSuccess());
}

}  // namespace
