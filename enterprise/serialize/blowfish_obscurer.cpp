// Blowfish in 64-bit cipher feedback under the obscurer key; texts behind the obscurer prefix,
// as UTF-16 little-endian, in base64.
//
// The forms are fixed: stored records and other installations read them. Every call starts from
// the same vector, taken from the key, so equal inputs give equal outputs.

// The Blowfish routines are deprecated in OpenSSL 3 but still the ones this form needs.
#define OPENSSL_API_COMPAT 0x10100000L

#include <openssl/blowfish.h>
#include <openssl/crypto.h>

#include <cstring>
#include <string>

#include "enterprise/common/vum/base64.h"
#include "enterprise/serialize/obscurer.h"
#include "enterprise/serialize/obscurer_settings.h"

namespace Serialization {
namespace {

constexpr size_t kPrefixUnits = 11;

// Wipes the buffer when it goes out of scope.
class WipeOnExit {
 public:
  WipeOnExit(void* data, size_t size) : data_(data), size_(size) {}
  ~WipeOnExit() { OPENSSL_cleanse(data_, size_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  void* data_;
  size_t size_;
};

// The n bytes encrypted (BF_ENCRYPT) or decrypted (BF_DECRYPT) under the settings' key. The key
// schedule and the working vector live on this call's stack and are wiped before it returns.
std::vector<uint8_t> Cipher(const ObscurerSettings& settings, const uint8_t* data, size_t n, int direction) {
  std::vector<uint8_t> out(n);
  if (n == 0) return out;
  BF_KEY schedule;
  unsigned char material[17];
  unsigned char vector[8];
  const WipeOnExit wipe_schedule(&schedule, sizeof schedule);
  const WipeOnExit wipe_material(material, sizeof material);
  const WipeOnExit wipe_vector(vector, sizeof vector);
  std::memset(&schedule, 0, sizeof schedule);
  std::memcpy(material, settings.key.data(), 16);
  material[16] = 0;
  BF_set_key(&schedule, static_cast<int>(sizeof material), material);
  std::memcpy(vector, settings.key.data(), sizeof vector);
  int position = 0;
  BF_cfb64_encrypt(data, out.data(), static_cast<long>(n), &schedule, vector, &position, direction);
  return out;
}

class BlowfishObscurer final : public Obscurer {
 public:
  Common::String Obscure(const Common::String& plain) const override {
    const ObscurerSettings& settings = GetObscurerSettings();
    const size_t units = kPrefixUnits + plain.size();
    std::vector<uint8_t> bytes(2 * units);
    const WipeOnExit wipe_bytes(bytes.data(), bytes.size());
    for (size_t i = 0; i < units; ++i) {
      const char16_t unit = i < kPrefixUnits ? static_cast<char16_t>(settings.prefix[i]) : plain[i - kPrefixUnits];
      bytes[2 * i] = static_cast<uint8_t>(unit & 0xFF);
      bytes[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    const std::vector<uint8_t> cipher = Cipher(settings, bytes.data(), bytes.size(), BF_ENCRYPT);
    std::string text(4 * ((cipher.size() + 2) / 3), '\0');
    const char* end = Vum::Base64Encode(text.data(), cipher.data(), cipher.data() + cipher.size());
    return Common::String(static_cast<const char*>(text.data()), end);
  }

  Common::String Unobscure(const Common::String& obscured) const override {
    const ObscurerSettings& settings = GetObscurerSettings();
    if (obscured.empty()) return {};
    // A unit above 0xFF stands for its low byte.
    std::string narrow(obscured.size(), '\0');
    for (size_t i = 0; i < obscured.size(); ++i) narrow[i] = static_cast<char>(obscured[i] & 0xFF);
    std::vector<uint8_t> cipher((3 * narrow.size() + 6) / 4);
    const uint8_t* end = Vum::Base64Decode(cipher.data(), narrow.data(), narrow.data() + narrow.size());
    if (end == nullptr || end == cipher.data()) return {};
    cipher.resize(static_cast<size_t>(end - cipher.data()));
    std::vector<uint8_t> bytes = Cipher(settings, cipher.data(), cipher.size(), BF_DECRYPT);
    const WipeOnExit wipe_bytes(bytes.data(), bytes.size());
    if (bytes.size() % 2 != 0 || bytes.size() / 2 <= kPrefixUnits) return {};
    // The prefix is dropped without being compared.
    Common::String plain(bytes.size() / 2 - kPrefixUnits, u'\0');
    for (size_t i = 0; i < plain.size(); ++i) {
      const size_t at = 2 * (kPrefixUnits + i);
      plain[i] = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    return plain;
  }

  std::vector<uint8_t> ObscureBytes(const std::vector<uint8_t>& plain) const override {
    return Cipher(GetObscurerSettings(), plain.data(), plain.size(), BF_ENCRYPT);
  }

  std::vector<uint8_t> UnobscureBytes(const std::vector<uint8_t>& obscured) const override {
    return Cipher(GetObscurerSettings(), obscured.data(), obscured.size(), BF_DECRYPT);
  }
};

}  // namespace

std::unique_ptr<Obscurer> CreateBlowfishObscurer() { return std::make_unique<BlowfishObscurer>(); }

}  // namespace Serialization
