// A serializer that records every call as a line of text, optionally container-aware.
//
//   TextRecordingSerializer s;
//   s.Write(Serialization::Key("A", false), uint32_t{5});
//   EXPECT_THAT(s.calls, ElementsAre("Write A u32 5"));
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/serialize/container_aware_serializer.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/serializer.h"

namespace SerializeTest {

// A line per call: "Write <name> <kind> <value>", "Begin <name>", "End <name>", "Vector <name>",
// "List <name>", "Map <name>" and "Flags <n>"; a key with flags or meta information adds
// " flags=<n>" and " meta=<count>". The container writes walk the iterator, writing each
// element to this serializer.
class TextRecordingSerializer final : public Serialization::Serializer, public Serialization::ContainerAwareSerializer {
 public:
  explicit TextRecordingSerializer(bool container_aware = false) {
    if (container_aware) {
      RegisterInterface("PN13Serialization24ContainerAwareSerializerE",
                        static_cast<Serialization::ContainerAwareSerializer*>(this));
    }
  }

  std::vector<std::string> calls;

  void Write(const Serialization::Key& key, bool value) override { Record(key, "bool", value ? "1" : "0"); }
  void Write(const Serialization::Key& key, uint8_t value) override { Record(key, "u8", std::to_string(value)); }
  void Write(const Serialization::Key& key, const Common::Guid&) override { Record(key, "guid", ""); }
  void Write(const Serialization::Key& key, const Common::Error& value) override {
    Record(key, "error", std::to_string(value.GetCode()));
  }
  void Write(const Serialization::Key& key, const std::u16string& value) override {
    Record(key, "u16", ConvertToUtf8(value));
  }
  void Write(const Serialization::Key& key, const uint32_t& value) override { Record(key, "u32", std::to_string(value)); }
  void Write(const Serialization::Key& key, const double& value) override { Record(key, "f64", std::to_string(value)); }
  void Write(const Serialization::Key& key, const uint64_t& value) override { Record(key, "u64", std::to_string(value)); }
  void Write(const Serialization::Key& key, const int32_t& value) override { Record(key, "i32", std::to_string(value)); }
  void Write(const Serialization::Key& key, const int64_t& value) override { Record(key, "i64", std::to_string(value)); }
  void Write(const Serialization::Key& key, const std::string& value) override { Record(key, "u8text", value); }
  void Write(const Serialization::Key& key, const int16_t& value) override { Record(key, "i16", std::to_string(value)); }
  void Write(const Serialization::Key& key, const uint16_t& value) override { Record(key, "u16n", std::to_string(value)); }
  void Write(const Serialization::Key& key, const std::vector<uint8_t>& value) override {
    std::string bytes;
    for (uint8_t b : value) bytes += (bytes.empty() ? "" : ",") + std::to_string(b);
    Record(key, "bytes", bytes);
  }
  void Write(const Serialization::Key& key, const Serialization::SharedBlob& value) override {
    Record(key, "blob", std::to_string(value.Size));
  }
  void GetData(std::vector<uint8_t>& data) override { data.clear(); }
  Serialization::SharedBlob GetSharedData() override { return {}; }
  Serialization::Key GetCurrentKey() override { return Serialization::Key("", false); }
  void BeginObject(const Serialization::Key& key) override { calls.push_back("Begin " + key.Name + Suffix(key)); }
  void EndObject(const Serialization::Key& key) override { calls.push_back("End " + key.Name); }
  void SetFlags(uint64_t flags) override {
    flags_ = flags;
    calls.push_back("Flags " + std::to_string(flags));
  }
  uint64_t GetFlags() override { return flags_; }

  void WriteVector(const Serialization::Key& key, Serialization::ContainerIterator& elements) override {
    calls.push_back("Vector " + key.Name + Suffix(key));
    for (; elements.HasCurrent(); elements.Next()) elements.WriteCurrent(*this);
  }
  void WriteList(const Serialization::Key& key, Serialization::ContainerIterator& elements) override {
    calls.push_back("List " + key.Name + Suffix(key));
    for (; elements.HasCurrent(); elements.Next()) elements.WriteCurrent(*this);
  }
  void WriteMap(const Serialization::Key& key, Serialization::ContainerIterator& entries) override {
    calls.push_back("Map " + key.Name + Suffix(key));
    for (; entries.HasCurrent(); entries.Next()) entries.WriteCurrent(*this);
  }

 private:
  static std::string Suffix(const Serialization::Key& key) {
    std::string suffix;
    if (key.Flags != 0) suffix += " flags=" + std::to_string(key.Flags);
    if (key.TypeInfo || key.FieldInfo) {
      const size_t count = (key.TypeInfo ? key.TypeInfo->size() : 0) + (key.FieldInfo ? key.FieldInfo->size() : 0);
      suffix += " meta=" + std::to_string(count);
    }
    return suffix;
  }
  void Record(const Serialization::Key& key, const char* kind, const std::string& value) {
    calls.push_back("Write " + key.Name + " " + kind + " " + value + Suffix(key));
  }

  uint64_t flags_ = 0;
};

}  // namespace SerializeTest
