// The property the BXML fuzz target checks, shared with the test that replays its inputs: a
// byte-form document that loads, saved and loaded again, gives the same tree, and saving
// that tree gives the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/xml_text_property.h"

namespace XmlFuzz {

// True when the input is no byte-form document, does not load, cannot be saved (an element
// with more attributes than the byte form counts), or round-trips. `why` says what broke.
inline bool BinaryRoundTripHolds(const uint8_t* data, size_t size, std::string& why) {
  if (size < 4 || std::string(reinterpret_cast<const char*>(data), 4) != "BXML") return true;
  std::unique_ptr<XmlTag> first = LoadBytes(data, size);
  if (first == nullptr) return true;
  std::string saved;
  if (!SaveBytes(*first, kXmlBinary, saved)) return true;
  std::unique_ptr<XmlTag> second = LoadBytes(saved.data(), saved.size());
  if (second == nullptr) {
    why = "the saved bytes do not load";
    return false;
  }
  if (!TreesEqual(first.get(), second.get())) {
    why = "the tree read back differs";
    return false;
  }
  std::string again;
  if (!SaveBytes(*second, kXmlBinary, again) || again != saved) {
    why = "the second save differs";
    return false;
  }
  return true;
}

}  // namespace XmlFuzz
