// Structural equality of XML trees, shared by the XML fuzz properties.
#pragma once
#include <utility>
#include <vector>

#include "core/xml/xml_tag.h"

namespace XmlFuzz {

// Names, attributes, texts and children alike, compared without recursion; two nulls are equal.
inline bool TreesEqual(const XmlTag* a, const XmlTag* b) {
  std::vector<std::pair<const XmlTag*, const XmlTag*>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (x == nullptr || y == nullptr) {
      if (x != y) return false;
      continue;
    }
    if (x->Name != y->Name || x->Attributes != y->Attributes || x->Text != y->Text ||
        x->Children.size() != y->Children.size())
      return false;
    for (size_t i = 0; i < x->Children.size(); ++i) pending.emplace_back(x->Children[i], y->Children[i]);
  }
  return true;
}

// True when some element of the tree has the attribute "xml:space".
inline bool HasSpaceAttribute(const XmlTag& root) {
  std::vector<const XmlTag*> pending{&root};
  while (!pending.empty()) {
    const XmlTag* tag = pending.back();
    pending.pop_back();
    if (tag->Attributes.count("xml:space") != 0) return true;
    pending.insert(pending.end(), tag->Children.begin(), tag->Children.end());
  }
  return false;
}

}  // namespace XmlFuzz
