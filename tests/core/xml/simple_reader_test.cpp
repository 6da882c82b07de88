// The XML text reader: white space, references, markup that is skipped, failures and where
// they are reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/common/file_object.h"
#include "tests/core/xml/xml_test_files.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;
using XmlTests::Load;

TEST(XmlTextReader, WhiteSpaceCollapsesAndDisappearsNextToTags) {
  struct Case {
    const char* document;
    std::vector<Common::String> texts;  // of the root
  };
  // A run of white space becomes one space, and none at the very start or end of an element. So
  // "<a> <b/> <c/> </a>" gives "", " ", "". Spaces from a reference or a CDATA section are not
  // collapsed, and preservation is switched on by the exact word "preserve" only.
  const Case cases[] = {
      {"<a>  x  y  </a>", {u"x y"}},
      {"<a>x</a>", {u"x"}},
      {"<a> x </a>", {u"x"}},
      {"<a>\tx\r\n\ty\n</a>", {u"x y"}},
      {"<a> <b/> <c/> </a>", {u"", u" ", u""}},
      {"<a>x <b/>y</a>", {u"x ", u"y"}},
      {"<a>x<b></b> y</a>", {u"x", u" y"}},
      {"<a xml:space=\"preserve\">  x </a>", {u"  x "}},
      {"<a xml:space=\"preserve\">\r\n</a>", {u"\r\n"}},
      {"<a xml:space=\"default\">  x </a>", {u"x"}},
      {"<a xml:space=\"Preserve\">  x </a>", {u"x"}},
      {"<a>x<!-- c --> y</a>", {u"x y"}},
      {"<a>x <![CDATA[ y]]></a>", {u"x  y"}},
      {"<a><![CDATA[a\r\nb]x]]></a>", {u"a\nb]x"}},
      {"<a>&lt;&gt;&amp;&quot;&apos;</a>", {u"<>&\"'"}},
      {"<a>x &#32; y</a>", {u"x   y"}},
      {"<a>&#x1F600;</a>", {u"\xD83D\xDE00"}},
      {"<a>&#xd800;&#65535;</a>", {u"\xD800\xFFFF"}},
      {"<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</a>", {u"\u00E9\u20AC\xD83D\xDE00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    XmlTests::Loaded loaded = Load(c.document);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.root->Text, c.texts);
  }
}

TEST(XmlTextReader, NulReferenceGivesANulUnit) {
  XmlTests::Loaded loaded = Load("<a>&#0;</a>");
  ASSERT_TRUE(loaded.ok);
  // Built with a count, because a literal holding just a zero would compare as an empty string.
  EXPECT_EQ(loaded.root->Text[0], Common::String(1, u'\0'));
}

// In " p " and " s " only the space next to the root's own tags goes. Inside b everything stays,
// and c keeps " r " as well, although it says "default": that word does not undo what was
// inherited. After b ends, the root collapses again.
TEST(XmlTextReader, PreservationIsInheritedAndRestoredAfterTheChild) {
  XmlTests::Loaded loaded =
      Load("<a> p <b xml:space=\"preserve\"> q <c xml:space=\"default\"> r </c></b> s </a>");
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.root->Text, (std::vector<Common::String>{u"p ", u" s"}));
  const XmlTag& b = *loaded.root->Children[0];
  EXPECT_EQ(b.Text, (std::vector<Common::String>{u" q ", u""}));
  EXPECT_EQ(b.Children[0]->Text, std::vector<Common::String>{u" r "});
}

TEST(XmlTextReader, AttributeValuesAreNormalised) {
  // Plain white space is trimmed and collapsed, but the space written as a reference in w stays.
  // The value of z is trimmed in spite of xml:space, which affects texts and not attributes.
  XmlTests::Loaded loaded = Load("<a v='  p   q  ' w=\"&#32;x\" x = \"'\" y='\"' xml:space=\"preserve\" z=\" s \"/>");
  ASSERT_TRUE(loaded.ok);
  // The fallback "-" tells a missing attribute from an empty one.
  EXPECT_EQ(loaded.root->getString("v", u"-"), u"p q");
  EXPECT_EQ(loaded.root->getString("w", u"-"), u" x");
  EXPECT_EQ(loaded.root->getString("x", u"-"), u"'");
  EXPECT_EQ(loaded.root->getString("y", u"-"), u"\"");
  EXPECT_EQ(loaded.root->getString("z", u"-"), u"s");
}

// Once the root is closed, a comment or instruction that never ends is accepted. Inside the root
// the same is a failure.
TEST(XmlTextReader, SkipsPrologueMarkupAndTrailingComments) {
  const char* const documents[] = {
      "\xEF\xBB\xBF<r/>",
      "<?xml version=\"1.0\"?><!-- c --><r/>",
      "<!DOCTYPE r><r/>",
      "<!-- a--b -->\n<r/>\n<!-- after -->\n",
      "<r/><!-- unterminated",
      "<r/><?pi unterminated",
      "<r/>  \t\r\n",
  };
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    XmlTests::Loaded loaded = Load(document);
    EXPECT_TRUE(loaded.ok);
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(loaded.root->Name, "r");
  }
}

TEST(XmlTextReader, BuildsNestedElementsWithParents) {
  XmlTests::Loaded loaded = Load("<r a=\"1\"><k name=\"x\"><v/></k>t<k/></r>");
  ASSERT_TRUE(loaded.ok);
  const XmlTag& r = *loaded.root;
  ASSERT_EQ(r.Children.size(), 2u);
  // Two children make three texts: Text[i] stands before child i and the last one after them.
  EXPECT_EQ(r.Text, (std::vector<Common::String>{u"", u"t", u""}));
  EXPECT_EQ(r.Children[0]->Parent, &r);
  EXPECT_EQ(r.Children[0]->getString("name", u""), u"x");
  EXPECT_EQ(r.Children[0]->Children[0]->Name, "v");
  EXPECT_EQ(r.Children[0]->Children[0]->Parent, r.Children[0]);
}

TEST(XmlTextReader, FailuresReportTheirLineAndColumn) {
  struct Case {
    const char* document;
    uint32_t line, column;
  };
  // Columns start at 1, and a tab moves to the next multiple of 8 plus 1: in "\tx\x01" the x is at
  // 9 and the bad byte at 10. A broken sequence or reference is reported at its first byte. The
  // byte order mark takes three columns, and after it "BXML" is no longer taken for the binary
  // form.
  const Case cases[] = {
      {"<a></b>", 1, 4},
      {"<!DOCTYPE r [ ]><r/>", 1, 13},
      {"<r>\n\tx\x01</r>", 2, 10},
      {"<r>ab\xFF</r>", 1, 6},
      {"<r>a\xC3\x28</r>", 1, 5},     // a broken two-byte sequence
      {"<r>\xED\xA0\x80</r>", 1, 4},  // an encoded surrogate
      {"<r>\xEF\xBF\xBE</r>", 1, 4},  // U+FFFE
      {"<r>\xC0\xAF</r>", 1, 4},      // overlong
      {"<r>&foo;</r>", 1, 4},
      {"<r>&#1114112;</r>", 1, 4},
      {"<r>&#;</r>", 1, 4},
      {"<r>&#x110000;</r>", 1, 4},
      {"<r a=\"x<y\"/>", 1, 8},
      {"<r a=\"1\" a=\"2\"/>", 1, 10},
      {"<r a/>", 1, 5},
      {"<r/><s/>", 1, 5},
      {"<r/>text", 1, 5},
      {"<r>< x</r>", 1, 4},
      {"text", 1, 1},
      {"", 1, 1},
      {"<r>\0</r>", 1, 4},
      {"\xEF\xBB\xBF" "BXML\x01\x01", 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    // The row with the zero byte reaches this line as "<r>", because a char pointer ends there. It
    // is rebuilt with its full 8 bytes.
    const std::string document = c.document == std::string("<r>") ? std::string("<r>\0</r>", 8) : c.document;
    XmlTests::Loaded loaded = Load(document);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.line, c.line);
    EXPECT_EQ(loaded.column, c.column);
  }
}

// Tags cut short by the input's end, or broken just before it, stop where the reader saw
// the end or the byte that does not fit.
TEST(XmlTextReader, TagsCutShortStopAtTheirLastByte) {
  struct Case {
    const char* document;
    uint32_t column;
  };
  // "<r></r" is 6 bytes long and fails at 7, just past the end. In "<r></r x>" the x at 8 is what
  // does not fit. When no name follows "</", the column is that of the tag's "<", as in "<r></ r>"
  // with 4.
  const Case cases[] = {
      {"<r></r", 7},  {"<r></r  ", 9}, {"<r></r x>", 8}, {"<r></", 4},     {"<r></ r>", 4}, {"<r a", 5},
      {"<r a ", 6},   {"<r a=", 6},    {"<r a= ", 7},    {"<r a=x'1'/>", 6}, {"<r/", 3},      {"<r /", 4},
      {"<r a='1'", 9}, {"<r a='1' ", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const XmlTests::Loaded loaded = Load(c.document);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.line, 1u);
    EXPECT_EQ(loaded.column, c.column);
  }
  // Long enough to test names far beyond any short buffer, in the start tag, as an attribute and
  // in the end tag.
  const std::string name(5000, 'n');
  const XmlTests::Loaded long_names = Load("<" + name + " " + name + "='v'\t></" + name + "\r\n>");
  ASSERT_TRUE(long_names.ok);
  EXPECT_EQ(long_names.root->Name, name);
  EXPECT_EQ(long_names.root->getString(name, u""), u"v");
  const XmlTests::Loaded cut = Load("<" + name);
  EXPECT_FALSE(cut.ok);
  // One "<" and 5000 letters are 5001 bytes, so the end is at column 5002.
  EXPECT_EQ(cut.column, 5002u);
}

TEST(XmlTextReader, NulBeforeTheEndFails) {
  // The length is passed because the string would otherwise end at the zero and test a cut
  // document instead.
  XmlTests::Loaded loaded = Load(std::string("<r>a\0b</r>", 10));
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.column, 5u);
}

TEST(XmlTextReader, UnterminatedConstructsInsideTheRootFail) {
  const char* const documents[] = {"<r><!-- x", "<r", "<r a=\"x", "<r>x", "<r></r", "<r><![CDATA[x"};
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    EXPECT_FALSE(Load(document).ok);
  }
}

TEST(XmlTextReader, SuccessReportsTheEndPosition) {
  XmlTests::Loaded loaded = Load("<r>\n\t<k/>\n</r>\n");
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.line, 4u);
  EXPECT_EQ(loaded.column, 1u);
}

TEST(XmlTextReader, NestingIsBoundedAtOneThousandElements) {
  auto nested = [](int depth) {
    std::string document;
    for (int i = 0; i < depth; ++i) document += "<k>";
    for (int i = 0; i < depth; ++i) document += "</k>";
    return document;
  };
  EXPECT_TRUE(Load(nested(1000)).ok);
  XmlTests::Loaded deeper = Load(nested(1001));
  EXPECT_FALSE(deeper.ok);
  // 1000 tags of three bytes come first, so the tag that goes too deep begins at 3001.
  EXPECT_EQ(deeper.column, 3001u);  // at the start tag past the limit
}

// A file whose reads fail after its first bytes.
class FailingFile : public i_file {
 public:
  void Read(void* buffer, uint64_t size, uint64_t* done) override {
    *done = 0;
    // After a failure nothing more is delivered until the error is cleared.
    if (HasPendingFailure()) return;
    if (served_) {
      error = FileError::Make(FileError::kReadFailed, COMMON_ERROR_LOCATION());
      return;
    }
    served_ = true;
    const std::string start = "<r/>";
    // Everything beyond size is lost, because the next call fails. The loader's first request is
    // for four bytes, so "<r/>" arrives whole.
    const uint64_t count = std::min<uint64_t>(size, start.size());
    std::memcpy(buffer, start.data(), count);
    *done = count;
  }

 private:
  bool served_ = false;
};

// The root is complete when the second read fails, yet the load fails too, because the reader goes
// on to the end of the file. The error stays in the file for the caller.
TEST(XmlTextReader, FileFailureFailsTheLoadAndStaysInTheFile) {
  FailingFile file;
  XmlTag* root = nullptr;
  uint32_t line = 0, column = 0;
  EXPECT_FALSE(LoadXml(root, &file, line, column));
  EXPECT_THAT(file.error, HasCode(FileError::kReadFailed));
  // A failed load may still have built a tree, and that tree belongs to the caller. Deleting null
  // is harmless.
  delete root;
}

// A memory file that records the size of every read request.
class RecordingFile : public i_file {
 public:
  explicit RecordingFile(std::string bytes) : bytes_(std::move(bytes)) {}
  void Read(void* buffer, uint64_t size, uint64_t* done) override {
    requests.push_back(size);
    // Past the end the difference is 0, so a read delivers nothing and sets no error. That is how
    // the reader learns of the end.
    const uint64_t count = std::min<uint64_t>(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    *done = count;
  }
  std::vector<uint64_t> requests;

 private:
  std::string bytes_;
  size_t position_ = 0;
};

TEST(XmlTextReader, FirstReadAsksForFourBytesOnly) {
  RecordingFile file("<r>" + std::string(40000, 'x') + "</r>");
  XmlTag* root = nullptr;
  uint32_t line = 0, column = 0;
  ASSERT_TRUE(LoadXml(root, &file, line, column));
  delete root;
  // LoadXml deletes the tree it finds in root, so a pointer that was just deleted must not be
  // handed in again.
  root = nullptr;
  // The document has 40007 bytes. After 4 and 32768 there are 7235 left, which the third read
  // delivers, and the fourth finds the end. The first four bytes are enough to tell "BXML" from
  // text.
  EXPECT_EQ(file.requests, (std::vector<uint64_t>{4, 32768, 32768, 32768}));  // the last one delivers nothing
  RecordingFile binary(std::string("BXML\x01\x01\x00\x01\x61\x00\x01\x00", 12));
  ASSERT_TRUE(LoadXml(root, &binary, line, column));
  delete root;
  EXPECT_EQ(binary.requests.front(), 4u);
}

TEST(XmlTextReader, DeletesTheTreeItWasGiven) {
  XmlTag* root = new XmlTag("old");
  std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
  Write(*file, "<new/>", 6);
  // Writing leaves the position at the end, so without this the reader would see an empty file.
  file->Rewind();
  uint32_t line = 0, column = 0;
  ASSERT_TRUE(LoadXml(root, file.get(), line, column));  // ASan reports a leak of "old"
  EXPECT_EQ(root->Name, "new");
  delete root;
}

// The tags of a loaded document share one arena: each may still be removed, moved into
// another tree and deleted on its own, before or after the rest (ASan reports an early free).
TEST(XmlTextReader, LoadedTagsOutliveTheirDocumentOneByOne) {
  XmlTests::Loaded loaded = Load("<r><a><b/></a><c>t</c><d/></r>");
  ASSERT_TRUE(loaded.ok);
  XmlTag* a = loaded.root->Children[0];
  // Fetched before a is removed, since the removal moves the later children down by one.
  XmlTag* c = loaded.root->Children[1];
  // removeChild hands the tag to the caller, who then has to delete it or put it into another
  // tree.
  ASSERT_TRUE(loaded.root->removeChild(a));
  delete a;
  ASSERT_TRUE(loaded.root->removeChild(c));
  XmlTag other("o");
  other.insertChild(other.Text.size(), c);
  // The document goes first while c lives on in the other tree. The checks and the longer value
  // below then use c with the rest of its document gone.
  loaded.root.reset();
  EXPECT_EQ(c->Name, "c");
  EXPECT_EQ(c->Text, std::vector<Common::String>{u"t"});
  c->setString("k", u"a value longer than the inline buffer");
  EXPECT_EQ(XmlTests::Save(other, kXmlNoDeclaration),
            "<o><c k=\"a value longer than the inline buffer\">t</c></o>\r\n");
}

// A text or value read with references equals one written without them.
TEST(XmlTextReader, TextsWithAndWithoutReferencesReadAlike) {
  struct Case {
    const char* with;
    const char* without;
    Common::String expected;
  };
  const Case cases[] = {
      {"p&#113;r", "pqr", u"pqr"},
      {"&#x70;q&#x72;", "pqr", u"pqr"},
      {"a&amp;b&lt;c&gt;d&apos;e", "a&amp;b&lt;c>d'e", u"a&b<c>d'e"},
      {"&#xE9;&#x1F600;", "\xC3\xA9\xF0\x9F\x98\x80", u"\u00E9\xD83D\xDE00"},
      {"x&#32;&#32;y", "x <![CDATA[ ]]>y", u"x  y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with);
    // The same piece stands before and after a child, so it is read both as a first text and as a
    // later one.
    const XmlTests::Loaded with = Load(std::string("<r>") + c.with + "<k/>" + c.with + "</r>");
    const XmlTests::Loaded without = Load(std::string("<r>") + c.without + "<k/>" + c.without + "</r>");
    ASSERT_TRUE(with.ok);
    ASSERT_TRUE(without.ok);
    EXPECT_EQ(with.root->Text, (std::vector<Common::String>{c.expected, c.expected}));
    EXPECT_EQ(without.root->Text, with.root->Text);
  }
  const XmlTests::Loaded values = Load("<r a=\"p&#113;r\" b='pqr' c=\"&quot;\" d='\"'/>");
  ASSERT_TRUE(values.ok);
  EXPECT_EQ(values.root->Attributes.at("a"), values.root->Attributes.at("b"));
  EXPECT_EQ(values.root->Attributes.at("c"), values.root->Attributes.at("d"));
}

// Long runs are read in blocks: what ends a run or breaks it counts at any offset.
TEST(XmlTextReader, LongRunsEndAndFailAtEveryOffset) {
  // k moves the interesting byte through a run of 40. b has at least one letter, so something
  // follows it at every offset.
  for (size_t k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    const std::string a(k, 'a'), b(40 - k, 'b');
    const Common::String wa(k, u'a'), wb(40 - k, u'b');
    const XmlTests::Loaded spaced = Load("<r>" + a + "  " + b + "</r>");
    ASSERT_TRUE(spaced.ok);
    // With k = 0 the two spaces stand next to the tag and vanish, otherwise they become one.
    EXPECT_EQ(spaced.root->Text[0], k == 0 ? wb : wa + u" " + wb);
    const XmlTests::Loaded referenced = Load("<r v='" + a + "&amp;" + b + "'>" + a + "&lt;" + b + "</r>");
    ASSERT_TRUE(referenced.ok);
    EXPECT_EQ(referenced.root->Text[0], wa + u"<" + wb);
    EXPECT_EQ(referenced.root->getString("v", u""), wa + u"&" + wb);
    const XmlTests::Loaded quoted = Load("<r v='" + a + "\"" + b + "' w=\"" + a + "'" + b + "\"/>");
    ASSERT_TRUE(quoted.ok);
    EXPECT_EQ(quoted.root->getString("v", u""), wa + u"\"" + wb);
    EXPECT_EQ(quoted.root->getString("w", u""), wa + u"'" + wb);
    const XmlTests::Loaded accented = Load("<r>" + a + "\xC3\xA9" + b + "</r>");
    ASSERT_TRUE(accented.ok);
    EXPECT_EQ(accented.root->Text[0], wa + u"\u00E9" + wb);
    const XmlTests::Loaded broken = Load("<r>" + a + "\xFF" + b + "</r>");
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.line, 1u);
    // "<r>" takes three columns and a takes k, so the bad byte is at 4 + k.
    EXPECT_EQ(broken.column, 4 + k);
    const XmlTests::Loaded control = Load("<r>" + a + "\x01" + b + "</r>");
    EXPECT_FALSE(control.ok);
    EXPECT_EQ(control.column, 4 + k);
  }
}

// Short values are read in one block: their end, and what breaks them, count at any offset
// of it and just past it.
TEST(XmlTextReader, ShortValuesEndAndFailAtEveryOffset) {
  for (size_t k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    const std::string a(k, 'a');
    const Common::String wa(k, u'a');
    const XmlTests::Loaded plain = Load("<r v='" + a + "' w=\"" + a + "\"/>");
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.root->getString("v", u"-"), wa);
    EXPECT_EQ(plain.root->getString("w", u"-"), wa);
    const XmlTests::Loaded spaced = Load("<r v='" + a + " ' w='" + a + "\t\tb'/>");
    ASSERT_TRUE(spaced.ok);
    EXPECT_EQ(spaced.root->getString("v", u"-"), wa);
    // With k = 0 the tabs lead the value and are trimmed, otherwise they become a single space.
    EXPECT_EQ(spaced.root->getString("w", u"-"), k == 0 ? Common::String(u"b") : wa + u" b");
    const XmlTests::Loaded other_quote = Load("<r v='" + a + "\"'/>");
    ASSERT_TRUE(other_quote.ok);
    EXPECT_EQ(other_quote.root->getString("v", u"-"), wa + u"\"");
    const XmlTests::Loaded accented = Load("<r v='" + a + "\xC3\xA9'/>");
    ASSERT_TRUE(accented.ok);
    EXPECT_EQ(accented.root->getString("v", u"-"), wa + u"\u00E9");
    for (const char* bad : {"<", "\x01", "\xFF", "&x;"}) {
      SCOPED_TRACE(bad);
      const XmlTests::Loaded broken = Load("<r v='" + a + bad + "'/>");
      EXPECT_FALSE(broken.ok);
      // "<r v='" is six bytes, so the value starts at 7 and the bad byte stands at 7 + k. The root
      // is kept, but the attribute that failed is not added to it.
      EXPECT_EQ(broken.column, 7 + k);
      ASSERT_NE(broken.root, nullptr);
      EXPECT_TRUE(broken.root->Attributes.empty());
    }
    const XmlTests::Loaded unterminated = Load("<r v='" + a);
    EXPECT_FALSE(unterminated.ok);
    // The input ends right after the k letters, so the end is reported at the same column.
    EXPECT_EQ(unterminated.column, 7 + k);
  }
}

// CDATA sections are read in blocks: what a section keeps, drops or refuses counts at any
// offset, and so does its end.
TEST(XmlTextReader, CdataBytesAtEveryOffset) {
  struct Case {
    const char* bytes;
    const char16_t* kept;  // nullptr: the section fails at the bytes
  };
  // Brackets end the section only as "]]>", so "]]" and "]>" before a letter are kept. A line end
  // "\r\n" becomes "\n", and a tab stays a tab.
  const Case cases[] = {
      {"\r\n", u"\n"},  {"\t", u"\t"},       {"]", u"]"},           {"]]", u"]]"},
      {"]>", u"]>"},     {"\xC3\xA9", u"\u00E9"}, {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\x01", nullptr}, {"\xFF", nullptr},     {"\xC3(", nullptr},
  };
  for (size_t k = 0; k < 40; ++k) {
    const std::string a(k, 'a'), b(40 - k, 'b');
    const Common::String wa(k, u'a'), wb(40 - k, u'b');
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << k << " " << c.bytes);
      const XmlTests::Loaded loaded = Load("<r><![CDATA[" + a + c.bytes + b + "]]></r>");
      if (c.kept == nullptr) {
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.line, 1u);
        // "<r><![CDATA[" is 12 bytes long, so the section's content starts at 13.
        EXPECT_EQ(loaded.column, 13 + k);
        ASSERT_NE(loaded.root, nullptr);
        // The k letters read before the bad byte are dropped with the section.
        EXPECT_EQ(loaded.root->Text[0], u"");
      } else {
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.root->Text[0], wa + c.kept + wb);
      }
    }
    SCOPED_TRACE(k);
    const XmlTests::Loaded ended = Load("<r>x <![CDATA[" + a + "]]>y</r>");
    ASSERT_TRUE(ended.ok);
    // The space before the section belongs to the outer text and stays, even when the section is
    // empty.
    EXPECT_EQ(ended.root->Text[0], u"x " + wa + u"y");
    EXPECT_FALSE(Load("<r><![CDATA[" + a).ok);
    EXPECT_FALSE(Load("<r><![CDATA[" + a + "]]").ok);
  }
}

// A single space between two words reads as itself at any offset of a block, and a piece
// that fails after it leaves the words before it.
TEST(XmlTextReader, SingleSpacesAtEveryOffset) {
  // Starts at 1, because with no word before it the space would stand next to the tag and vanish.
  for (size_t k = 1; k < 40; ++k) {
    SCOPED_TRACE(k);
    const std::string a(k, 'a'), b(40 - k, 'b');
    const Common::String wa(k, u'a'), wb(40 - k, u'b');
    const XmlTests::Loaded spaced = Load("<r v='" + a + " " + b + " " + a + "'>" + a + " " + b + " " + a + "</r>");
    ASSERT_TRUE(spaced.ok);
    EXPECT_EQ(spaced.root->Text[0], wa + u" " + wb + u" " + wa);
    EXPECT_EQ(spaced.root->getString("v", u""), wa + u" " + wb + u" " + wa);
    const XmlTests::Loaded broken = Load("<r>" + a + " " + b + "\xFF</r>");
    EXPECT_FALSE(broken.ok);
    // Three bytes of tag, 40 letters and one space come first, for any k. The text keeps the first
    // word only: the space before the failed word goes with it.
    EXPECT_EQ(broken.column, 45u);
    ASSERT_NE(broken.root, nullptr);
    EXPECT_EQ(broken.root->Text[0], wa);
    const XmlTests::Loaded spaced_broken = Load("<r>" + a + " " + b + " \xC3\xA9\xC3</r>");
    EXPECT_FALSE(spaced_broken.ok);
    // Columns count bytes: 3 for the tag, 40 letters, 2 spaces and 2 for the accented letter make
    // 47. That letter belongs to the failed word and is lost with it.
    EXPECT_EQ(spaced_broken.column, 48u);
    ASSERT_NE(spaced_broken.root, nullptr);
    EXPECT_EQ(spaced_broken.root->Text[0], wa + u" " + wb);
  }
}

// Attributes come out ordered by name; a repeated name fails at its own position also
// among many names.
TEST(XmlTextReader, AttributesAreOrderedAndUnique) {
  const XmlTests::Loaded loaded = Load("<r b='2' ab='3' a='1' B='0'/>");
  ASSERT_TRUE(loaded.ok);
  std::string names;
  for (const auto& attribute : loaded.root->Attributes) names += attribute.first + ";";
  // Names are ordered by their bytes, so the capital B comes before a, and a before the longer ab.
  EXPECT_EQ(names, "B;a;ab;b;");
  for (const int count : {3, 15, 16, 17, 40}) {
    SCOPED_TRACE(count);
    std::string document = "<r";
    for (int i = 0; i < count; ++i) document += " n" + std::to_string(i) + "='v'";
    // The name follows a space. With n bytes so far, the space is at column n + 1 and the name at
    // n + 2, which is repeated + 1.
    const size_t repeated = document.size() + 1;
    document += " n" + std::to_string(count / 2) + "='again'/>";
    const XmlTests::Loaded twice = Load(document);
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.line, 1u);
    EXPECT_EQ(twice.column, repeated + 1);
    ASSERT_NE(twice.root, nullptr);
    EXPECT_EQ(twice.root->Attributes.size(), static_cast<size_t>(count));
    EXPECT_EQ(twice.root->getString("n" + std::to_string(count / 2), u""), u"v");
    // The same document without the repeated attribute loads, so the repetition alone caused the
    // failure.
    EXPECT_TRUE(Load(document.substr(0, repeated - 1) + "/>").ok);
  }
}

// What was read before a failure stays; the piece or attribute that failed is not kept.
TEST(XmlTextReader, AFailedPieceLeavesNothingOfItselfBehind) {
  struct Case {
    const char* text;
    std::vector<Common::String> texts;  // of the root
    size_t attributes;                  // of the root
  };
  // In "one two \xC3" the last space goes with the failed piece. In "two <![CDATA[" it stays,
  // because the section begins a new piece after it. An unterminated section leaves the "one"
  // before it intact.
  const Case cases[] = {
      {"<r a=\"1\" b=\"x y&bad;\"/>", {u""}, 1},
      {"<r a=\"1\" b=\"x \xFF\"/>", {u""}, 1},
      {"<r>one two \xC3</r>", {u"one two"}, 0},
      {"<r>one<c/>two <![CDATA[x\x01]]></r>", {u"one", u"two "}, 0},  // the space came before
      {"<r>one<![CDATA[x", {u"one"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const XmlTests::Loaded loaded = Load(c.text);
    EXPECT_FALSE(loaded.ok);
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_EQ(loaded.root->Text, c.texts);
    EXPECT_EQ(loaded.root->Attributes.size(), c.attributes);
  }
}

// Texts and values of every length keep their units, also those that outgrow the room for
// them and the short ones written around them.
TEST(XmlTextReader, TextsOfAnyLengthKeepTheirUnits) {
  // Short and very long texts alternate, so a short one is also read right after a long one. Each
  // length gets its own letter, so a mix-up of neighbours would show.
  const size_t lengths[] = {0, 1, 3, 7, 8, 16, 17, 5000, 40000, 2, 100000, 9};
  std::string document = "<r>";
  for (size_t i = 0; i < std::size(lengths); ++i) {
    const std::string text(lengths[i], static_cast<char>('a' + i));
    // The x keeps the value apart from the text, and not empty where the length is 0.
    document += "<k v='" + text + "x'>" + text + "</k>" + text;
  }
  document += "</r>";
  const XmlTests::Loaded loaded = Load(document);
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(loaded.root->Children.size(), std::size(lengths));
  for (size_t i = 0; i < std::size(lengths); ++i) {
    SCOPED_TRACE(i);
    const Common::String text(lengths[i], static_cast<char16_t>(u'a' + i));
    const XmlTag& k = *loaded.root->Children[i];
    EXPECT_EQ(k.getString("v", u""), text + u"x");
    EXPECT_EQ(k.Text, (std::vector<Common::String>{text}));
    // Text[0] is the empty text before the first child, so the text after child i is at i + 1.
    EXPECT_EQ(loaded.root->Text[i + 1], text);
  }
}

// Lines are counted in blocks: a failure or the end after many lines is placed exactly.
TEST(XmlTextReader, PositionsAfterManyLines) {
  struct Case {
    size_t lines;
    bool broken;
    uint32_t line, column;
  };
  const Case cases[] = {{0, true, 1, 10}, {4079, true, 4080, 10}, {5000, true, 5001, 10}, {70000, false, 70002, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string document = "<r>";
    // Both kinds of line end are mixed, and "\r\n" must count as one line.
    for (size_t i = 0; i < c.lines; ++i) document += i % 3 == 0 ? "\n" : "\r\n";
    document += c.broken ? "\tx\x01</r>" : "</r>\n";
    const XmlTests::Loaded loaded = Load(document);
    EXPECT_EQ(loaded.ok, !c.broken);
    EXPECT_EQ(loaded.line, c.line);
    EXPECT_EQ(loaded.column, c.column);
  }
}

}  // namespace

// Names are compared in blocks: an end tag or a repeated attribute differing in any one byte,
// or in length, is another name.
// Letters, digits, '_', ':', '.' and '-' go on with a name, at any offset of a block of the
// input; every other byte ends it.
TEST(XmlTextReader, NameBytesAtEveryOffset) {
  const std::string name_bytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_:.-";
  for (const size_t offset : {1, 2, 14, 15, 16, 17, 31, 32}) {
    // Starts at 1 because a zero byte has its own tests above.
    for (int c = 1; c < 256; ++c) {
      const std::string name = std::string(offset, 'a') + static_cast<char>(c) + "b";
      SCOPED_TRACE(testing::Message() << offset << " " << c);
      const XmlTests::Loaded tag = Load("<" + name + " v='1'></" + name + ">");
      const XmlTests::Loaded attribute = Load("<r " + name + "='1'/>");
      if (name_bytes.find(static_cast<char>(c)) != std::string::npos) {
        ASSERT_TRUE(tag.ok);
        EXPECT_EQ(tag.root->Name, name);
        ASSERT_TRUE(attribute.ok);
        EXPECT_TRUE(attribute.root->Attributes.contains(name));
      } else {
        // It does not matter whether the load fails, only that no element comes out under this
        // full name.
        EXPECT_FALSE(tag.ok && tag.root->Name == name);
        EXPECT_FALSE(attribute.ok && attribute.root->Attributes.contains(name));
      }
    }
  }
}

TEST(XmlTextReader, NamesDifferingInAnyByteAreOtherNames) {
  for (size_t size = 1; size <= 20; ++size) {
    SCOPED_TRACE(size);
    std::string name;
    for (size_t i = 0; i < size; ++i) name += static_cast<char>('a' + i);
    const XmlTests::Loaded matched = Load("<" + name + " " + name + "='v'></" + name + ">");
    ASSERT_TRUE(matched.ok);
    EXPECT_EQ(matched.root->Name, name);
    EXPECT_EQ(matched.root->Attributes.begin()->first, name);
    EXPECT_FALSE(Load("<r " + name + "='1' " + name + "='2'/>").ok);
    // The other names are one byte longer, one byte shorter, or differ at a single place. The
    // shorter one is left out for size 1, where it would be empty.
    std::vector<std::string> others = {name + "z"};
    if (size > 1) others.push_back(name.substr(0, size - 1));
    for (size_t i = 0; i < size; ++i) {
      std::string other = name;
      // The names run from a to t at most, so Z differs from the letter it replaces.
      other[i] = 'Z';
      others.push_back(other);
    }
    for (const std::string& other : others) {
      SCOPED_TRACE(other);
      const XmlTests::Loaded mismatched = Load("<" + name + "></" + other + ">");
      EXPECT_FALSE(mismatched.ok);
      // "<" + name + ">" takes size + 2 bytes. The mismatch is reported at the "<" of the end tag,
      // not at the byte that differs.
      EXPECT_EQ(mismatched.column, size + 3);
      const XmlTests::Loaded attributes = Load("<r " + name + "='1' " + other + "='2'/>");
      ASSERT_TRUE(attributes.ok);
      EXPECT_EQ(attributes.root->Attributes.size(), 2u);
    }
  }
}
