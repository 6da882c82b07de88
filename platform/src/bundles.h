// Bundle images generated from the texts file.
#pragma once
#include <cstdint>

namespace PlatformStandin::Detail {

struct BundleImage {
  const char* language;
  const unsigned char* image;
};

extern const BundleImage kBundles[];
extern const unsigned kBundleCount;
extern const uint32_t kBundleStamp;

}  // namespace PlatformStandin::Detail
