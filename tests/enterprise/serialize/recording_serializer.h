// A serializer and a deserializer that record the calls they get, for tests of code that
// drives the plain interfaces.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/serializer.h"

namespace SerializeTest {

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (const uint8_t b : bytes) {
    char part[4];
    std::snprintf(part, sizeof(part), "%s%02x", text.empty() ? "" : " ", b);
    text += part;
  }
  return text;
}

// Records "Write NAME TYPE VALUE", "BeginObject NAME", "EndObject NAME", "SetFlags N" and
// "GetFlags". EndObject throws `fail_end` when it is a failure.
class RecordingSerializer final : public Serialization::Serializer {
 public:
  void Write(const Serialization::Key& k, bool v) override { Add(k, "bool", v ? "true" : "false"); }
  void Write(const Serialization::Key& k, uint8_t v) override { Add(k, "u8", std::to_string(v)); }
  void Write(const Serialization::Key& k, const Common::Guid&) override { Add(k, "guid", ""); }
  void Write(const Serialization::Key& k, const Common::Error& v) override { Add(k, "error", std::to_string(v.GetCode())); }
  void Write(const Serialization::Key& k, const std::u16string&) override { Add(k, "text", ""); }
  void Write(const Serialization::Key& k, const uint32_t& v) override { Add(k, "u32", std::to_string(v)); }
  void Write(const Serialization::Key& k, const double& v) override { Add(k, "double", std::to_string(v)); }
  void Write(const Serialization::Key& k, const uint64_t& v) override { Add(k, "u64", std::to_string(v)); }
  void Write(const Serialization::Key& k, const int32_t& v) override { Add(k, "i32", std::to_string(v)); }
  void Write(const Serialization::Key& k, const int64_t& v) override { Add(k, "i64", std::to_string(v)); }
  void Write(const Serialization::Key& k, const std::string& v) override { Add(k, "narrow", v); }
  void Write(const Serialization::Key& k, const int16_t& v) override { Add(k, "i16", std::to_string(v)); }
  void Write(const Serialization::Key& k, const uint16_t& v) override { Add(k, "u16", std::to_string(v)); }
  void Write(const Serialization::Key& k, const std::vector<uint8_t>& v) override { Add(k, "blob", Hex(v)); }
  void Write(const Serialization::Key& k, const Serialization::SharedBlob& v) override {
    Add(k, "shared", std::to_string(v.Size));
  }
  void GetData(std::vector<uint8_t>&) override {}
  Serialization::SharedBlob GetSharedData() override { return {}; }
  Serialization::Key GetCurrentKey() override { return Serialization::Key("", false); }
  void BeginObject(const Serialization::Key& k) override { calls.push_back("BeginObject " + k.Name); }
  void EndObject(const Serialization::Key& k) override {
    calls.push_back("EndObject " + k.Name);
    if (fail_end.IsFailure()) throw fail_end;
  }
  void SetFlags(uint64_t flags) override {
    calls.push_back("SetFlags " + std::to_string(flags));
    flags_ = flags;
  }
  uint64_t GetFlags() override {
    calls.push_back("GetFlags");
    return flags_;
  }

  std::vector<std::string> calls;
  Common::Error fail_end;

 private:
  void Add(const Serialization::Key& k, const char* type, const std::string& value) {
    calls.push_back("Write " + k.Name + " " + type + (value.empty() ? "" : " " + value));
  }
  uint64_t flags_ = 0;
};

// Records "Read NAME", "EnterNode NAME" and "LeaveNode NAME". Reads of a bool or a byte vector
// whose name is in `bools` or `blobs` store that value; other reads leave the variable as it
// is. EnterNode and LeaveNode throw `fail_enter` and `fail_leave` when they are failures.
class RecordingDeserializer final : public Serialization::Deserializer {
 public:
  RecordingDeserializer& Read(const Serialization::Key& k, bool& v) override {
    Add(k);
    if (const auto found = bools.find(k.Name); found != bools.end()) v = found->second;
    return *this;
  }
  RecordingDeserializer& Read(const Serialization::Key& k, unsigned char&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, Common::Guid&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, Common::Error&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, Common::String&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, unsigned int&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, double&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, unsigned long long&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, int&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, long long&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, std::string&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, short&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, unsigned short&) override { return Add(k); }
  RecordingDeserializer& Read(const Serialization::Key& k, std::vector<unsigned char>& v) override {
    Add(k);
    if (const auto found = blobs.find(k.Name); found != blobs.end()) v = found->second;
    return *this;
  }
  RecordingDeserializer& Read(const Serialization::Key& k, Serialization::SharedBlob&) override { return Add(k); }
  Serialization::Key GetNextKey() override { return Serialization::Key("", false); }
  void EnterNode(const Serialization::Key& k) override {
    calls.push_back("EnterNode " + k.Name);
    if (fail_enter.IsFailure()) throw fail_enter;
  }
  void LeaveNode(const Serialization::Key& k) override {
    calls.push_back("LeaveNode " + k.Name);
    if (fail_leave.IsFailure()) throw fail_leave;
  }
  uint64_t GetSubjectVersion() override { return 0; }

  std::vector<std::string> calls;
  std::map<std::string, bool> bools;
  std::map<std::string, std::vector<unsigned char>> blobs;
  Common::Error fail_enter;
  Common::Error fail_leave;

 private:
  RecordingDeserializer& Add(const Serialization::Key& k) {
    calls.push_back("Read " + k.Name);
    return *this;
  }
};

}  // namespace SerializeTest
