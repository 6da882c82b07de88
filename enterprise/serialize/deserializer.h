// The reading visitor that every data type's reader drives: typed values by key, nested nodes
// between EnterNode and LeaveNode, the next key of a container, the recorded version and
// whether a key is there at all.
//
//   deserializer.EnterNode(Serialization::Key("Root", false));
//   deserializer.Read(Serialization::Key("Count", false), count);
//   deserializer.LeaveNode(Serialization::Key("Root", false));
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/dynamic_caster.h"
#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/shared_blob.h"

namespace Serialization {

// Every Read overwrites the variable on success and returns the deserializer; on failure it
// throws a Common::Error (which may be a Lyx::ModuleError) and leaves the variable unchanged.
// A deserializer and what it reads belong to one thread for the whole read.
class Deserializer : public Common::DynamicCasterImpl {
 public:
  ~Deserializer() override = default;

  virtual Deserializer& Read(const Key& key, bool& value) = 0;
  virtual Deserializer& Read(const Key& key, unsigned char& value) = 0;
  virtual Deserializer& Read(const Key& key, Common::Guid& value) = 0;
  virtual Deserializer& Read(const Key& key, Common::Error& value) = 0;
  virtual Deserializer& Read(const Key& key, Common::String& value) = 0;
  virtual Deserializer& Read(const Key& key, unsigned int& value) = 0;
  virtual Deserializer& Read(const Key& key, double& value) = 0;
  virtual Deserializer& Read(const Key& key, unsigned long long& value) = 0;
  virtual Deserializer& Read(const Key& key, int& value) = 0;
  virtual Deserializer& Read(const Key& key, long long& value) = 0;
  // UTF-8 text.
  virtual Deserializer& Read(const Key& key, std::string& value) = 0;
  virtual Deserializer& Read(const Key& key, short& value) = 0;
  virtual Deserializer& Read(const Key& key, unsigned short& value) = 0;
  virtual Deserializer& Read(const Key& key, std::vector<unsigned char>& value) = 0;
  virtual Deserializer& Read(const Key& key, SharedBlob& value) = 0;
  // The key of the value that comes next at the current node.
  virtual Key GetNextKey() = 0;
  // Makes the node of `key` the current node.
  virtual void EnterNode(const Key& key) = 0;
  // Makes the node that was current before the matching EnterNode current again.
  virtual void LeaveNode(const Key& key) = 0;
  // The version recorded for the current node, or the deserializer's default.
  virtual uint64_t GetSubjectVersion() = 0;
  // Whether the current node holds a value under `key`, asked before reading it: false only
  // when it surely holds none, so a reader can pass over a missing value without the failure
  // a Read would throw. This default answers true and leaves the answer to the read.
  virtual bool HasKey(const Key& key) {
    (void)key;
    return true;
  }
};

}  // namespace Serialization
