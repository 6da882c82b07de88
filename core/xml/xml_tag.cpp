// The XML element tree.
#include "core/xml/xml_tag.h"

#include <utility>

XmlTag::XmlTag(std::string name) : Name(std::move(name)), Text(1) {}

XmlTag::~XmlTag() {
  // Descendants are unlinked onto a work list and deleted childless, so the depth of the tree
  // costs no stack.
  std::vector<XmlTag*> pending;
  pending.swap(Children);
  while (!pending.empty()) {
    XmlTag* tag = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), tag->Children.begin(), tag->Children.end());
    tag->Children.clear();
    delete tag;
  }
}

Common::String XmlTag::getString(const std::string& name, const Common::String& fallback) const {
  const auto found = Attributes.find(name);
  return found == Attributes.end() ? fallback : found->second;
}

void XmlTag::setString(const std::string& name, const Common::String& value) { Attributes[name] = value; }

void XmlTag::insertChild(size_t position, XmlTag* child) {
  if (position > Text.size()) position = Text.size();
  child->Parent = this;
  const size_t index = position == 0 ? 0 : position - 1;
  Children.insert(Children.begin() + static_cast<std::ptrdiff_t>(index), child);
  Text.insert(Text.begin() + static_cast<std::ptrdiff_t>(position), Common::String());
}

bool XmlTag::removeChild(XmlTag* child) {
  size_t index = 0;
  while (index < Children.size() && Children[index] != child) ++index;
  if (index == Children.size()) return false;
  if (index + 1 < Text.size()) {
    Common::String& a = Text[index];
    Common::String b = std::move(Text[index + 1]);
    const bool b_is_last = index + 2 == Text.size();
    if (!a.empty() && a.back() == u' ') {
      if ((!b.empty() && b.front() == u' ') || (b.empty() && b_is_last)) a.pop_back();
    } else if (a.empty() && index == 0 && !b.empty() && b.front() == u' ') {
      b.erase(0, 1);
    }
    a += b;
    Text.erase(Text.begin() + static_cast<std::ptrdiff_t>(index + 1));
  }
  Children.erase(Children.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}
