#include "enterprise/common/runtime/component_info_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "enterprise/generated/vum_message_processor_common.h"

namespace {

using Runtime::ComponentInfoRegistry;

// Ids at and above this one are the tests' own.
constexpr uint32_t kTestIds = 0xFFFF0000u;

class TestInfo final : public Core::ComponentInfo {
 public:
  explicit TestInfo(uint32_t id) : id_(id) {}
  uint32_t GetComponentId() const override { return id_; }
  uint32_t GetSecondNumber() const override { return 0; }
  Common::Error GetMethodInfo(int32_t, Core::MethodDescriptor&) const override { return Common::Success; }
  uint32_t GetFourthNumber() const override { return 0; }
  uint32_t GetFifthNumber() const override { return 0; }
  uint32_t GetSixthNumber() const override { return 0; }

 private:
  uint32_t id_;
};

TEST(ComponentInfoRegistry, StartUpFilesTheMessageProcessorAlone) {
  std::vector<uint32_t> module_ids;
  for (uint32_t id : ComponentInfoRegistry::Instance().Ids()) {
    if (id < kTestIds) module_ids.push_back(id);
  }
  EXPECT_EQ(module_ids, std::vector<uint32_t>{304});
  EXPECT_EQ(ComponentInfoRegistry::Instance().Find(304), &Vum::GetMessageProcessorComponentInfo());
  EXPECT_EQ(ComponentInfoRegistry::Instance().Find(305), nullptr);
}

TEST(ComponentInfoRegistry, ASecondRegistrationUnderAnIdReplacesTheFirst) {
  static const TestInfo first(kTestIds + 1);
  static const TestInfo second(kTestIds + 1);
  ComponentInfoRegistry& registry = ComponentInfoRegistry::Instance();
  registry.Register(first);
  EXPECT_EQ(registry.Find(kTestIds + 1), &first);
  registry.Register(second);
  EXPECT_EQ(registry.Find(kTestIds + 1), &second);
}

TEST(ComponentRegistryConcurrency, SixteenThreadsShareOneRegistryWithOneEntryPerId) {
  constexpr int kThreads = 16;
  static const std::vector<TestInfo> own = [] {
    std::vector<TestInfo> infos;
    for (int i = 0; i < kThreads; ++i) infos.emplace_back(kTestIds + 100 + static_cast<uint32_t>(i));
    return infos;
  }();
  static const std::vector<TestInfo> shared(kThreads, TestInfo(kTestIds + 99));
  std::atomic<int> waiting{kThreads};
  std::vector<ComponentInfoRegistry*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      seen[i] = &ComponentInfoRegistry::Instance();
      seen[i]->Register(own[i]);
      seen[i]->Register(shared[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  ComponentInfoRegistry& registry = ComponentInfoRegistry::Instance();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], &registry);
    EXPECT_EQ(registry.Find(kTestIds + 100 + static_cast<uint32_t>(i)), &own[i]);
  }
  const Core::ComponentInfo* winner = registry.Find(kTestIds + 99);
  ASSERT_NE(winner, nullptr);
  EXPECT_GE(winner, static_cast<const Core::ComponentInfo*>(&shared.front()));
  EXPECT_LE(winner, static_cast<const Core::ComponentInfo*>(&shared.back()));
  size_t ours = 0;
  for (uint32_t id : registry.Ids()) ours += id >= kTestIds + 99 && id < kTestIds + 100 + kThreads ? 1 : 0;
  EXPECT_EQ(ours, static_cast<size_t>(kThreads) + 1);
}

}  // namespace
