// Standard base64 with pad characters between bytes and 8-bit text.
#include "enterprise/common/vum/base64.h"

#include "core/common/base64.h"
#include "core/common/detail/base64_codec.h"

namespace Vum {

char* Base64Encode(char* out, const uint8_t* begin, const uint8_t* end) {
  return Common::Detail::Base64Encode(out, begin, end, Common::kBase64Alphabet, true);
}

uint8_t* Base64Decode(uint8_t* out, const char* begin, const char* end) {
  return Common::Detail::Base64Decode(out, begin, end, Common::kBase64ReverseTable, true);
}

}  // namespace Vum
