// A serializer that prints what it is given as a literal tree, and a deserializer that answers
// from such a tree, for tests of writers and readers over the plain interfaces.
//
//   TreeSerializer s;                      // s.Tree() == "Root^1<Test::Sample>{Count:u32=5}"
//   TreeDeserializer d("Root{Count:u32=5}");
//
// Tree text: nodes separated by one space; an object is NAME{...}, a value NAME:KIND=VALUE.
// On the written side a key's non-zero Flags add ^N, its type record <Is value> and its field
// traits [name,name]; the reader skips those marks. Kinds: bool (0/1), u8, guid, error (the
// code), text (UTF-8), u32, f64, u64, i32, i64, narrow, i16, u16, blob (hex digits), shared
// (its size). A container-aware serializer prints NAME:vector{...}, NAME:list{...} and
// NAME:map{...} for what its iterators write.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/serialize/container_aware_serializer.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/serializer.h"

namespace SerializeTest {

// The code of the errors the two recorders throw.
inline constexpr uint32_t kRecorderFailure = 0xfa001a;

inline Common::Error RecorderError() { return Common::Error(kRecorderFailure, "recorder", COMMON_ERROR_LOCATION()); }

class TreeSerializer final : public Serialization::Serializer, public Serialization::ContainerAwareSerializer {
 public:
  // `fail_at` > 0: the fail_at-th call of Write, BeginObject or EndObject throws (EndObject
  // closes its object first).
  explicit TreeSerializer(bool container_aware = false, int fail_at = 0) : fail_at_(fail_at) {
    if (container_aware) {
      RegisterInterface(Serialization::kContainerAwareSerializerType,
                        static_cast<Serialization::ContainerAwareSerializer*>(this));
    }
  }

  const std::string& Tree() const { return tree_; }
  int Depth() const { return depth_; }
  int Calls() const { return calls_; }

  void Write(const Serialization::Key& k, bool v) override { Value(k, "bool", v ? "1" : "0"); }
  void Write(const Serialization::Key& k, uint8_t v) override { Value(k, "u8", std::to_string(v)); }
  void Write(const Serialization::Key& k, const Common::Guid& v) override {
    char text[40];
    Value(k, "guid", GuidToString(text, v));
  }
  void Write(const Serialization::Key& k, const Common::Error& v) override {
    Value(k, "error", std::to_string(v.GetCode()));
  }
  void Write(const Serialization::Key& k, const std::u16string& v) override { Value(k, "text", ::ConvertToUtf8(v)); }
  void Write(const Serialization::Key& k, const uint32_t& v) override { Value(k, "u32", std::to_string(v)); }
  void Write(const Serialization::Key& k, const double& v) override { Value(k, "f64", std::to_string(v)); }
  void Write(const Serialization::Key& k, const uint64_t& v) override { Value(k, "u64", std::to_string(v)); }
  void Write(const Serialization::Key& k, const int32_t& v) override { Value(k, "i32", std::to_string(v)); }
  void Write(const Serialization::Key& k, const int64_t& v) override { Value(k, "i64", std::to_string(v)); }
  void Write(const Serialization::Key& k, const std::string& v) override { Value(k, "narrow", v); }
  void Write(const Serialization::Key& k, const int16_t& v) override { Value(k, "i16", std::to_string(v)); }
  void Write(const Serialization::Key& k, const uint16_t& v) override { Value(k, "u16", std::to_string(v)); }
  void Write(const Serialization::Key& k, const std::vector<uint8_t>& v) override {
    std::string hex;
    for (const uint8_t b : v) {
      char part[3];
      std::snprintf(part, sizeof(part), "%02x", b);
      hex += part;
    }
    Value(k, "blob", hex);
  }
  void Write(const Serialization::Key& k, const Serialization::SharedBlob& v) override {
    Value(k, "shared", std::to_string(v.Size));
  }
  void GetData(std::vector<uint8_t>& data) override { data.clear(); }
  Serialization::SharedBlob GetSharedData() override { return {}; }
  Serialization::Key GetCurrentKey() override { return Serialization::Key("", false); }
  void BeginObject(const Serialization::Key& k) override {
    Count();
    Open(k.Name + Marks(k));
  }
  void EndObject(const Serialization::Key&) override {
    Close();
    Count();
  }
  void SetFlags(uint64_t flags) override { flags_ = flags; }
  uint64_t GetFlags() override { return flags_; }

  void WriteVector(const Serialization::Key& k, Serialization::ContainerIterator& elements) override {
    Whole(k, "vector", elements);
  }
  void WriteList(const Serialization::Key& k, Serialization::ContainerIterator& elements) override {
    Whole(k, "list", elements);
  }
  void WriteMap(const Serialization::Key& k, Serialization::ContainerIterator& entries) override {
    Whole(k, "map", entries);
  }

 private:
  static std::string Marks(const Serialization::Key& k) {
    std::string marks;
    if (k.Flags != 0) marks += "^" + std::to_string(k.Flags);
    if (k.TypeInfo) {
      marks += "<";
      for (const Serialization::MetaInfoTrait& t : *k.TypeInfo) marks += std::string(marks.back() == '<' ? "" : ",") + t.Value;
      marks += ">";
    }
    if (k.FieldInfo) {
      marks += "[";
      for (const Serialization::MetaInfoTrait& t : *k.FieldInfo) marks += std::string(marks.back() == '[' ? "" : ",") + t.Name;
      marks += "]";
    }
    return marks;
  }
  void Count() {
    if (++calls_ == fail_at_) throw RecorderError();
  }
  void Separate() {
    if (!tree_.empty() && tree_.back() != '{') tree_ += ' ';
  }
  void Open(const std::string& head) {
    Separate();
    tree_ += head + "{";
    ++depth_;
  }
  void Close() {
    tree_ += "}";
    --depth_;
  }
  void Value(const Serialization::Key& k, const char* kind, const std::string& value) {
    Count();
    Separate();
    tree_ += k.Name + Marks(k) + ":" + kind + "=" + value;
  }
  void Whole(const Serialization::Key& k, const char* kind, Serialization::ContainerIterator& elements) {
    Count();
    Open(k.Name + Marks(k) + ":" + kind);
    for (; elements.HasCurrent(); elements.Next()) elements.WriteCurrent(*this);
    Close();
  }

  std::string tree_;
  uint64_t flags_ = 0;
  int depth_ = 0;
  int calls_ = 0;
  int fail_at_;
};

// Answers from a tree text. Reads and enters a child by name (the first of that name; "item"
// children one after another); a missing child or another kind throws kRecorderFailure.
// HasKey is false for a name that no child of the current node has ("item" is left to the
// read). Failures() counts the errors thrown, HasKeyCalls() the questions asked.
// NextKey gives "ClassID" once in a node with such a child (as a polymorphic object announces
// its class), then "item" while an item child is left in the current node, else "".
class TreeDeserializer final : public Serialization::Deserializer {
 public:
  explicit TreeDeserializer(const std::string& tree) {
    size_t at = 0;
    Parse(tree, at, root_);
    if (at != tree.size()) std::abort();  // a malformed literal in a test
    path_.push_back(&root_);
  }

  TreeDeserializer& Read(const Serialization::Key& k, bool& v) override {
    v = Take(k, "bool").value == "1";
    return *this;
  }
  TreeDeserializer& Read(const Serialization::Key& k, unsigned char& v) override { return Number(k, "u8", v); }
  TreeDeserializer& Read(const Serialization::Key& k, Common::Guid& v) override {
    if (!v.Parse(Take(k, "guid").value.c_str())) throw Failure();
    return *this;
  }
  TreeDeserializer& Read(const Serialization::Key& k, Common::Error& v) override {
    v = Common::Error(static_cast<uint32_t>(std::stoul(Take(k, "error").value)), COMMON_ERROR_LOCATION());
    return *this;
  }
  TreeDeserializer& Read(const Serialization::Key& k, Common::String& v) override {
    v = Common::MakeU16String(Take(k, "text").value.c_str());
    return *this;
  }
  TreeDeserializer& Read(const Serialization::Key& k, unsigned int& v) override { return Number(k, "u32", v); }
  TreeDeserializer& Read(const Serialization::Key& k, double& v) override {
    v = std::stod(Take(k, "f64").value);
    return *this;
  }
  TreeDeserializer& Read(const Serialization::Key& k, unsigned long long& v) override { return Number(k, "u64", v); }
  TreeDeserializer& Read(const Serialization::Key& k, int& v) override { return Number(k, "i32", v); }
  TreeDeserializer& Read(const Serialization::Key& k, long long& v) override { return Number(k, "i64", v); }
  TreeDeserializer& Read(const Serialization::Key& k, std::string& v) override {
    v = Take(k, "narrow").value;
    return *this;
  }
  TreeDeserializer& Read(const Serialization::Key& k, short& v) override { return Number(k, "i16", v); }
  TreeDeserializer& Read(const Serialization::Key& k, unsigned short& v) override { return Number(k, "u16", v); }
  TreeDeserializer& Read(const Serialization::Key& k, std::vector<unsigned char>& v) override {
    const std::string& hex = Take(k, "blob").value;
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    v = std::move(bytes);
    return *this;
  }
  TreeDeserializer& Read(const Serialization::Key& k, Serialization::SharedBlob&) override {
    Take(k, "shared");
    return *this;
  }
  Serialization::Key GetNextKey() override {
    Node& node = *path_.back();
    if (!node.class_offered) {
      node.class_offered = true;
      for (const Node& child : node.children) {
        if (child.name == "ClassID") return Serialization::Key("ClassID", false);
      }
    }
    for (size_t i = node.next_item; i < node.children.size(); ++i) {
      if (node.children[i].name == Serialization::kItemKeyName) return Serialization::Key("item", true);
    }
    return Serialization::Key("", false);
  }
  void EnterNode(const Serialization::Key& k) override { path_.push_back(&Take(k, "")); }
  void LeaveNode(const Serialization::Key&) override {
    if (path_.size() < 2) throw Failure();
    path_.pop_back();
  }
  uint64_t GetSubjectVersion() override { return 0; }
  bool HasKey(const Serialization::Key& k) override {
    ++has_key_calls_;
    if (k.Name == Serialization::kItemKeyName) return true;
    for (const Node& child : path_.back()->children) {
      if (child.name == k.Name) return true;
    }
    return false;
  }

  size_t Depth() const { return path_.size() - 1; }
  int Failures() const { return failures_; }
  int HasKeyCalls() const { return has_key_calls_; }

 private:
  struct Node {
    std::string name;
    std::string kind;  // "" for an object
    std::string value;
    std::vector<Node> children;
    size_t next_item = 0;
    bool class_offered = false;
  };

  static void SkipMarks(const std::string& t, size_t& at) {
    while (at < t.size() && (t[at] == '^' || t[at] == '<' || t[at] == '[')) {
      const char end = t[at] == '^' ? '\0' : (t[at] == '<' ? '>' : ']');
      ++at;
      if (end == '\0') {
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
      } else {
        while (at < t.size() && t[at] != end) ++at;
        ++at;
      }
    }
  }
  // Node* (' ' Node)* up to '}' or the end.
  static void Parse(const std::string& t, size_t& at, Node& parent) {
    while (at < t.size() && t[at] != '}') {
      if (t[at] == ' ') ++at;
      Node node;
      while (at < t.size() && t[at] != '{' && t[at] != ':' && t[at] != '^' && t[at] != '<' && t[at] != '[') {
        node.name += t[at++];
      }
      SkipMarks(t, at);
      if (at < t.size() && t[at] == ':') {
        ++at;
        while (at < t.size() && t[at] != '=') node.kind += t[at++];
        ++at;
        while (at < t.size() && t[at] != ' ' && t[at] != '}') node.value += t[at++];
      } else {
        ++at;  // '{'
        Parse(t, at, node);
        ++at;  // '}'
      }
      parent.children.push_back(std::move(node));
    }
  }
  Node& Take(const Serialization::Key& k, const char* kind) {
    Node& node = *path_.back();
    const bool item = k.Name == Serialization::kItemKeyName;
    for (size_t i = item ? node.next_item : 0; i < node.children.size(); ++i) {
      Node& child = node.children[i];
      if (child.name != k.Name) continue;
      if (child.kind != kind) throw Failure();
      if (item) node.next_item = i + 1;
      return child;
    }
    throw Failure();
  }
  template <typename T>
  TreeDeserializer& Number(const Serialization::Key& k, const char* kind, T& v) {
    const std::string& text = Take(k, kind).value;
    if (text.empty() || text[0] == '-') {
      v = static_cast<T>(std::stoll(text));
    } else {
      v = static_cast<T>(std::stoull(text));
    }
    return *this;
  }

  Common::Error Failure() {
    ++failures_;
    return RecorderError();
  }

  Node root_;
  std::vector<Node*> path_;
  int failures_ = 0;
  int has_key_calls_ = 0;
};

// The tree `value` writes with `flags` in force; the recorder ends with every object it
// opened ended and the word as it was set.
template <typename T>
std::string WrittenTree(const T& value, uint64_t flags, bool container_aware = false) {
  TreeSerializer s(container_aware);
  s.SetFlags(flags);
  s << value;
  EXPECT_EQ(s.Depth(), 0);
  EXPECT_EQ(s.GetFlags(), flags);
  return s.Tree();
}

// `target` after reading `tree` over it.
template <typename T>
T ReadOver(T target, const std::string& tree) {
  TreeDeserializer d(tree);
  d >> target;
  return target;
}

// Whichever recorder call fails, `value`'s writer lets the failure through with the objects
// it opened ended and the word back at `flags`.
template <typename T>
void ExpectFailedWritesEndTheirObjects(const T& value, uint64_t flags) {
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    TreeSerializer s(false, fail_at);
    s.SetFlags(flags);
    try {
      s << value;
      break;
    } catch (const Common::Error& e) {
      EXPECT_EQ(e.GetCode(), kRecorderFailure);
    }
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_EQ(s.GetFlags(), flags);
  }
}

}  // namespace SerializeTest
