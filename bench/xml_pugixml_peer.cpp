// pugixml loading and saving a registry-like document in memory.
#include <pugixml.hpp>

#include <string>

#include "bench/xml_peers.h"

namespace Bench::XmlPeer {
namespace {

// Collects the saved text, as a program saving to memory would.
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

size_t PugiLoad(const std::string& text) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
  return result ? text.size() : 0;
}

PugiDocument::PugiDocument(const std::string& text) : document_(new pugi::xml_document) {
  static_cast<pugi::xml_document*>(document_)->load_buffer(text.data(), text.size());
}

PugiDocument::~PugiDocument() { delete static_cast<pugi::xml_document*>(document_); }

size_t PugiDocument::Save() const {
  StringWriter writer;
  static_cast<pugi::xml_document*>(document_)->save(writer, "\t", pugi::format_default | pugi::format_write_bom);
  return writer.out.size();
}

}  // namespace Bench::XmlPeer
