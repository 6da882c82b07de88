// Bytes in a shared array, as the serializers hand them over whole.
#pragma once
#include <cstddef>

#include <boost/shared_array.hpp>

namespace Serialization {

// `Size` bytes of `Data` belong to the value; an empty blob has null Data and Size 0.
struct SharedBlob {
  boost::shared_array<unsigned char> Data;
  size_t Size = 0;
};

}  // namespace Serialization
