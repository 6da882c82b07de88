// The description of the message-processor component and its message type records.
#include "enterprise/generated/vum_message_processor_common.h"

#include "core/common/error_location.h"
#include "enterprise/common/runtime/component_info_registry.h"
#include "enterprise/serialize/meta_info.h"

namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x6A1C3E9F20B7D458ull;

const Serialization::MetaInfo kCommandMessageRecord = Serialization::MakeTypeRecord("Vum::CommandMessage");
const Serialization::MetaInfo kControlMessageRecord = Serialization::MakeTypeRecord("Vum::ControlMessage");
const Serialization::MetaInfo kDecisionRecord = Serialization::MakeTypeRecord("Vum::Decision");

template <uint32_t kId>
class ComponentInfoImpl;

template <>
class ComponentInfoImpl<Vum::kMessageProcessorComponentId> final : public Core::ComponentInfo {
 public:
  uint32_t GetComponentId() const override { return Vum::kMessageProcessorComponentId; }
  uint32_t GetSecondNumber() const override { return 0; }
  Common::Error GetMethodInfo(int32_t index, Core::MethodDescriptor& descriptor) const override {
    static constexpr Core::MethodDescriptor kMethods[] = {{0, 2}, {0, 2}};  // indexes 1 and 2
    if (index == 1 || index == 2) {
      descriptor = kMethods[index - 1];
      return Common::Success;
    }
    return Common::Error(Vum::kUnknownMethodCode, COMMON_ERROR_LOCATION_AT(kFileConstant, "GetMethodInfo", 120));
  }
  uint32_t GetFourthNumber() const override { return 5; }
  uint32_t GetFifthNumber() const override { return 1; }
  uint32_t GetSixthNumber() const override { return 0; }
};

const bool kRegistered =
    (Runtime::ComponentInfoRegistry::Instance().Register(Vum::GetMessageProcessorComponentInfo()), true);

}  // namespace

namespace Vum {

const Core::ComponentInfo& GetMessageProcessorComponentInfo() {
  static const ComponentInfoImpl<kMessageProcessorComponentId> info;
  return info;
}

}  // namespace Vum
