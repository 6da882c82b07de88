// The writing visitor that every data type's writer drives: typed values under keys, nested
// objects between BeginObject and EndObject, and the flag word of the module in force.
//
//   serializer.BeginObject(root_key);
//   serializer.Write(Serialization::Key("Count", false), uint32_t{5});
//   serializer.EndObject(root_key);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/dynamic_caster.h"
#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/shared_blob.h"

namespace Serialization {

// Failures are thrown as Common::Error. A serializer is used by one thread from creation to
// destruction. NOTE: a text literal converts to bool before std::string; write narrow texts
// as std::string.
class Serializer : public Common::DynamicCasterImpl {
 public:
  ~Serializer() override = default;

  virtual void Write(const Key& key, bool value) = 0;
  virtual void Write(const Key& key, uint8_t value) = 0;
  virtual void Write(const Key& key, const Common::Guid& value) = 0;
  virtual void Write(const Key& key, const Common::Error& value) = 0;
  virtual void Write(const Key& key, const std::u16string& value) = 0;
  virtual void Write(const Key& key, const uint32_t& value) = 0;
  virtual void Write(const Key& key, const double& value) = 0;
  virtual void Write(const Key& key, const uint64_t& value) = 0;
  virtual void Write(const Key& key, const int32_t& value) = 0;
  virtual void Write(const Key& key, const int64_t& value) = 0;
  // UTF-8 text.
  virtual void Write(const Key& key, const std::string& value) = 0;
  virtual void Write(const Key& key, const int16_t& value) = 0;
  virtual void Write(const Key& key, const uint16_t& value) = 0;
  virtual void Write(const Key& key, const std::vector<uint8_t>& value) = 0;
  virtual void Write(const Key& key, const SharedBlob& value) = 0;
  // The written data as bytes, where the format has them.
  virtual void GetData(std::vector<uint8_t>& data) = 0;
  virtual SharedBlob GetSharedData() = 0;
  // The key of the innermost open object.
  virtual Key GetCurrentKey() = 0;
  virtual void BeginObject(const Key& key) = 0;
  // `key` is the key that opened the object.
  virtual void EndObject(const Key& key) = 0;
  virtual void SetFlags(uint64_t flags) = 0;
  virtual uint64_t GetFlags() = 0;
};

}  // namespace Serialization
