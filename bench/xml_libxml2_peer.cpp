// libxml2 loading (xmlReadMemory) and saving (xmlDocDumpMemory) a registry-like document.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "bench/xml_peers.h"

namespace Bench::XmlPeer {

// Keeps libxml2 documents behind opaque pointers: Libxml2Load parses and frees within one call,
// while Libxml2Document holds its document until the destructor, so that Save can write it
// repeatedly.
size_t Libxml2Load(const std::string& text) {
  xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "registry.config", nullptr, 0);
  if (document == nullptr) return 0;
  xmlFreeDoc(document);
  return text.size();
}

Libxml2Document::Libxml2Document(const std::string& text)
    : document_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "registry.config", nullptr, 0)) {}

Libxml2Document::~Libxml2Document() {
  if (document_ != nullptr) xmlFreeDoc(static_cast<xmlDocPtr>(document_));
}

size_t Libxml2Document::Save() const {
  xmlChar* out = nullptr;
  int size = 0;
  xmlDocDumpMemory(static_cast<xmlDocPtr>(document_), &out, &size);
  // xmlDocDumpMemory allocates the buffer with libxml2's allocator, so the caller must release it
  // with xmlFree.
  xmlFree(out);
  return static_cast<size_t>(size);
}

}  // namespace Bench::XmlPeer
