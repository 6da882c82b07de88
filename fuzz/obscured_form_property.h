// The property the obscured-form fuzz target checks, shared with the test that replays its
// inputs. The obscurer settings must be in place before the first call.
//
// - The bytes read as UTF-16 units and unobscured give a text; a non-empty one obscured and
//   unobscured comes back.
// - Unobscuring the bytes as a byte vector and obscuring the result gives the bytes back.
// - What the strict base64 decoder accepts of the bytes, encoded and decoded, gives the same
//   bytes; the UTF-16 decoder, given the same characters, agrees with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/common/base64.h"
#include "enterprise/common/vum/base64.h"
#include "enterprise/serialize/obscurer.h"

namespace ObscuredFormFuzz {

// The decoded bytes of `text`, or false when the decoder refuses it.
inline bool Decode(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.assign((3 * text.size() + 6) / 4, 0);
  const uint8_t* end = Vum::Base64Decode(bytes.data(), text.data(), text.data() + text.size());
  if (end == nullptr) return false;
  bytes.resize(static_cast<size_t>(end - bytes.data()));
  return true;
}

inline bool FormsAgree(const uint8_t* data, size_t size, std::string& why) {
  static const std::unique_ptr<Serialization::Obscurer> obscurer = Serialization::CreateBlowfishObscurer();
  Common::String units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const Common::String plain = obscurer->Unobscure(units);
  if (!plain.empty() && obscurer->Unobscure(obscurer->Obscure(plain)) != plain) {
    why = "an unobscured text, obscured and unobscured, does not come back";
    return false;
  }

  const std::vector<uint8_t> bytes(data, data + size);
  if (obscurer->ObscureBytes(obscurer->UnobscureBytes(bytes)) != bytes) {
    why = "unobscured bytes, obscured, do not come back";
    return false;
  }

  const std::string text(data, data + size);
  std::vector<uint8_t> decoded;
  if (!Decode(text, decoded)) return true;
  std::string encoded(4 * ((decoded.size() + 2) / 3), '\0');
  encoded.resize(static_cast<size_t>(
      Vum::Base64Encode(encoded.data(), decoded.data(), decoded.data() + decoded.size()) - encoded.data()));
  std::vector<uint8_t> again;
  if (!Decode(encoded, again) || again != decoded) {
    why = "accepted base64, encoded and decoded, gives other bytes";
    return false;
  }
  const Common::String wide(text.begin(), text.end());
  std::vector<uint8_t> from_wide(3 * (wide.size() / 4 + 1));
  const uint8_t* end = Common::Base64DecodeFromU16(from_wide.data(), wide.data(), wide.data() + wide.size(),
                                                   Common::kBase64ReverseTable, true);
  if (end == nullptr || std::vector<uint8_t>(static_cast<const uint8_t*>(from_wide.data()), end) != decoded) {
    why = "the UTF-16 decoder disagrees with the 8-bit one";
    return false;
  }
  return true;
}

}  // namespace ObscuredFormFuzz
