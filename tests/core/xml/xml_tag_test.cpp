// The XML element tree: inserting and removing children and the texts around them.
#include "core/xml/xml_tag.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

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
  tag.insertChild(tag.Text.size(), last);
  EXPECT_EQ(tag.Children, std::vector<XmlTag*>{last});
  EXPECT_EQ(tag.Text, (std::vector<Common::String>{u"t0", u""}));
  EXPECT_EQ(last->Parent, &tag);
  tag.Text[1] = u"t1";
  XmlTag* first = new XmlTag("first");
  tag.insertChild(0, first);
  EXPECT_EQ(tag.Children, (std::vector<XmlTag*>{first, last}));
  EXPECT_EQ(tag.Text, (std::vector<Common::String>{u"", u"t0", u"t1"}));
}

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
    tag.Text = c.texts;
    XmlTag* removed = c.removed == 0 ? first : second;
    ASSERT_TRUE(tag.removeChild(removed));
    std::unique_ptr<XmlTag> owned(removed);
    EXPECT_EQ(tag.Text, c.expected);
    EXPECT_EQ(tag.Children.size(), 1u);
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
  EXPECT_FALSE(tag.removeChild(&stranger));
}

TEST(XmlTag, DeepTreeIsDeletedWithoutRecursion) {
  auto* root = new XmlTag("r");
  XmlTag* tip = root;
  for (int i = 0; i < 200000; ++i) {
    XmlTag* child = new XmlTag("k");
    tip->insertChild(tip->Text.size(), child);
    tip = child;
  }
  delete root;  // a recursive destructor would overflow the stack here
}

}  // namespace
