// The peers of the XML benchmark, pugixml and libxml2, behind plain interfaces in their own
// translation units, so that their calls are compiled as their own users compile them.
#pragma once
#include <cstddef>
#include <string>

namespace Bench::XmlPeer {

// Each Load parses `text` into a document and frees it; it returns the number of bytes read,
// or 0 when the text does not parse.
size_t PugiLoad(const std::string& text);
size_t Libxml2Load(const std::string& text);

// A document parsed once from `text`; Save writes it to memory and returns the size written.
class PugiDocument {
 public:
  explicit PugiDocument(const std::string& text);
  ~PugiDocument();
  PugiDocument(const PugiDocument&) = delete;
  PugiDocument& operator=(const PugiDocument&) = delete;
  size_t Save() const;

 private:
  void* document_;
};

class Libxml2Document {
 public:
  explicit Libxml2Document(const std::string& text);
  ~Libxml2Document();
  Libxml2Document(const Libxml2Document&) = delete;
  Libxml2Document& operator=(const Libxml2Document&) = delete;
  size_t Save() const;

 private:
  void* document_;
};

}  // namespace Bench::XmlPeer
