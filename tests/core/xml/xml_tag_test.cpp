// The XML element tree: inserting and removing children and the texts around them.
#include "core/xml/xml_tag.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/xml/xml_test_files.h"

namespace {

// Exercises XmlTag both as a tree built by hand and as part of a document loaded from bytes. One
// rule runs through the cases: a tag holds one more text than it has children, so insertChild and
// removeChild change both lists together. A child in the tree belongs to its parent and dies with
// it, while a removed child belongs to the caller, who must delete it. The tests on loaded
// documents go through XmlTests::Load, and the written form is checked through XmlTests::Save.
TEST(XmlTag, StartsWithOneEmptyText) {
  XmlTag tag("a");
  EXPECT_EQ(tag.Name, "a");
  EXPECT_EQ(tag.Text, std::vector<Common::String>{u""});
  EXPECT_TRUE(tag.Children.empty());
  EXPECT_EQ(tag.Parent, nullptr);
  EXPECT_EQ(tag.getString("x", u"none"), u"none");
  tag.setString("x", u"1");
  tag.setString("x", u"2");
  EXPECT_EQ(tag.getString("x", u"none"), u"2");
}

TEST(XmlTag, InsertChildPlacesChildBeforeTheGivenText) {
  XmlTag tag("a");
  tag.Text[0] = u"t0";
  XmlTag* last = new XmlTag("last");
  // The index counts texts, not children, so Text.size() appends: the child goes after "t0" and a
  // new empty text follows it.
  tag.insertChild(tag.Text.size(), last);
  EXPECT_EQ(tag.Children, std::vector<XmlTag*>{last});
  EXPECT_EQ(tag.Text, (std::vector<Common::String>{u"t0", u""}));
  EXPECT_EQ(last->Parent, &tag);
  tag.Text[1] = u"t1";
  XmlTag* first = new XmlTag("first");
  // At index 0 the new empty text goes to the front and the existing texts move up, so "t0" now
  // stands between the two children.
  tag.insertChild(0, first);
  EXPECT_EQ(tag.Children, (std::vector<XmlTag*>{first, last}));
  EXPECT_EQ(tag.Text, (std::vector<Common::String>{u"", u"t0", u"t1"}));
}

// In the rows, a is texts[removed] and b is texts[removed + 1]. When both have a space at the join
// only one stays: "x " and " y" give "x y". A space at the very start or end of the tag's content
// is dropped if the text on its other side was empty.
TEST(XmlTag, RemoveChildJoinsTheTextsAroundIt) {
  struct Case {
    std::vector<Common::String> texts;  // two children, three texts
    size_t removed;
    std::vector<Common::String> expected;
  };
  const Case cases[] = {
      {{u"x ", u" y", u""}, 0, {u"x y", u""}},
      {{u"x ", u"", u""}, 0, {u"x ", u""}},       // b empty but not the last text
      {{u"", u"x ", u""}, 1, {u"", u"x"}},        // b empty and last: the space goes
      {{u"", u" y", u""}, 0, {u"y", u""}},        // a empty at index 0
      {{u"p", u" y", u"q"}, 0, {u"p y", u"q"}},
      {{u"p", u"", u" q"}, 1, {u"p", u" q"}},     // a empty, but not at index 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.removed));
    XmlTag tag("a");
    XmlTag* first = new XmlTag("b");
    XmlTag* second = new XmlTag("c");
    tag.insertChild(1, first);
    tag.insertChild(2, second);
    // The texts are set only after both inserts, because each insert adds an empty text of its
    // own. A row must have exactly three to fit the two children.
    tag.Text = c.texts;
    XmlTag* removed = c.removed == 0 ? first : second;
    ASSERT_TRUE(tag.removeChild(removed));
    std::unique_ptr<XmlTag> owned(removed);
    EXPECT_EQ(tag.Text, c.expected);
    EXPECT_EQ(tag.Children.size(), 1u);
    // Removal leaves Parent as it was, so Parent can't tell whether a tag is still in the tree.
    EXPECT_EQ(removed->Parent, &tag);
  }
}

TEST(XmlTag, RemoveOnlyChildLeavesOneText) {
  XmlTag tag("a");
  XmlTag* child = new XmlTag("b");
  tag.insertChild(1, child);
  tag.Text = {u"x ", u" y"};
  ASSERT_TRUE(tag.removeChild(child));
  delete child;
  EXPECT_EQ(tag.Text, std::vector<Common::String>{u"x y"});
  XmlTag stranger("s");
  // A tag that is not among the children is answered with false, not with an exception.
  EXPECT_FALSE(tag.removeChild(&stranger));
}

// Texts, lists and attributes of a loaded document lie in its arena; whatever is copied or
// moved out of it, and whatever is changed in it, stays valid after the document is gone (ASan
// reports an early free).
TEST(XmlTag, WhatIsTakenFromALoadedDocumentOutlivesIt) {
  XmlTests::Loaded loaded =
      XmlTests::Load("<r name=\"a value longer than eight\" z=\"1\">first text<k>inner text</k>last text</r>");
  ASSERT_TRUE(loaded.ok);
  XmlTag& root = *loaded.root;
  XmlText copied = root.Text[0];
  XmlText moved = std::move(root.Text[1]);
  // The copy must come before the next line, which moves the same list away. Both must come before
  // removeChild, which joins the root's texts.
  XmlList<XmlText> texts = root.Children[0]->Text;
  XmlList<XmlText> moved_texts = std::move(root.Children[0]->Text);
  XmlAttributes attributes = root.Attributes;
  const Common::String value = root.getString("name", u"");
  XmlTag* child = root.Children[0];
  // The child is taken out before the root is reset; otherwise it would be deleted together with
  // the root.
  ASSERT_TRUE(root.removeChild(child));
  std::unique_ptr<XmlTag> owned(child);
  loaded.root.reset();
  EXPECT_EQ(copied, u"first text");
  EXPECT_EQ(moved, u"last text");
  EXPECT_EQ(texts, std::vector<Common::String>{u"inner text"});
  EXPECT_EQ(moved_texts, std::vector<Common::String>{u"inner text"});
  EXPECT_EQ(attributes.at("name"), u"a value longer than eight");
  EXPECT_EQ(attributes.at("z"), u"1");
  EXPECT_EQ(value, u"a value longer than eight");
  EXPECT_EQ(child->Name, "k");
}

// A loaded tag changed in every way keeps its other texts and attributes as they were read.
TEST(XmlTag, ALoadedTagCanBeChanged) {
  XmlTests::Loaded loaded = XmlTests::Load("<r b=\"2\" d=\"4\">x <a/> y<c/>z</r>");
  ASSERT_TRUE(loaded.ok);
  XmlTag& r = *loaded.root;
  // None of the three calls follows the order of names: "c" belongs between the loaded "b" and
  // "d", "a" before both, and "d" gets a new value in its old place.
  r.setString("c", u"3");
  r.setString("a", u"1");
  r.setString("d", u"four");
  XmlTag* a = r.Children[0];
  ASSERT_TRUE(r.removeChild(a));
  delete a;
  EXPECT_EQ(r.Text, (std::vector<Common::String>{u"x y", u"z"}));
  r.insertChild(0, new XmlTag("first"));
  r.insertChild(r.Text.size(), new XmlTag("last"));
  // The insert at index 0 moved "x y" from index 0 to index 1.
  r.Text[1] += u"!";
  EXPECT_EQ(r.Text, (std::vector<Common::String>{u"", u"x y!", u"z", u""}));
  ASSERT_EQ(r.Children.size(), 3u);
  EXPECT_EQ(r.Children[0]->Name, "first");
  EXPECT_EQ(r.Children[1]->Name, "c");
  EXPECT_EQ(r.Children[2]->Name, "last");
  EXPECT_EQ(r.Children[2]->Parent, &r);
  // Attributes are written in order of name, whatever the order of the setString calls. A tag
  // without content takes the short form, and the output ends with a CRLF.
  EXPECT_EQ(XmlTests::Save(r, kXmlNoDeclaration),
            "<r a=\"1\" b=\"2\" c=\"3\" d=\"four\"><first/>x y!<c/>z<last/></r>\r\n");
}

TEST(XmlTag, AttributesKeepTheirNamesInOrder) {
  // The name "b" comes twice and the first value wins, as with std::map. "ab" sorts between "a"
  // and "b".
  XmlAttributes attributes{{"b", u"2"}, {"ab", u"3"}, {"a", u"1"}, {"b", u"second"}};
  std::string names;
  for (const auto& [name, value] : attributes) names += name + "=" + std::string(value.begin(), value.end()) + ";";
  EXPECT_EQ(names, "a=1;ab=3;b=2;");
  EXPECT_EQ(attributes.count("ab"), 1u);
  EXPECT_EQ(attributes.count("c"), 0u);
  EXPECT_FALSE(attributes.emplace("a", u"again").second);
  EXPECT_TRUE(attributes.emplace("c", u"4").second);
  EXPECT_EQ(attributes.erase("ab"), 1u);
  EXPECT_EQ(attributes.erase("ab"), 0u);
  attributes["0"] = u"zero";
  names.clear();
  for (const auto& [name, value] : attributes) names += name + ";";
  EXPECT_EQ(names, "0;a;b;c;");
  EXPECT_THROW(attributes.at("x"), std::out_of_range);
}

TEST(XmlTag, TextsPrintAsUtf8) {
  std::ostringstream out;
  // The surrogate pair D83D DE00 is the single code point U+1F600 and must become four UTF-8
  // bytes, not two groups of three. The quote and the line feed are printed as hex escapes.
  out << XmlText(u"a\u00E9\xD83D\xDE00\"\n");
  EXPECT_EQ(out.str(), "u\"a\xC3\xA9\xF0\x9F\x98\x80\\x22\\xA\"");
}

TEST(XmlTag, DeepTreeIsDeletedWithoutRecursion) {
  auto* root = new XmlTag("r");
  XmlTag* tip = root;
  // Every new tag becomes the only child of the one before it, which gives a chain of 200001 tags.
  for (int i = 0; i < 200000; ++i) {
    XmlTag* child = new XmlTag("k");
    tip->insertChild(tip->Text.size(), child);
    tip = child;
  }
  delete root;  // a recursive destructor would overflow the stack here
}

}  // namespace
