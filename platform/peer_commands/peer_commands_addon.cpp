// A peer-commands module beside ours: one addon whose control hands out the pre- and
// post-command runners, the archive commands and recording commands, as other components' commands that the
// workflow starts by command ID.
#include <memory>
#include <string>
#include <utility>

#include "core/common/dynamic_caster.h"
#include "platform/addon.h"
#include "platform/peer_commands/archive_commands.h"
#include "platform/peer_commands/runner_command.h"
#include "platform/peer_commands_control.h"
#include "platform/recording_command.h"

namespace {

class PeerCommandsAddon final : public Core::Addon,
                                public Common::DynamicCasterImpl,
                                public PlatformStandin::PeerCommandsControl {
 public:
  PeerCommandsAddon() {
    RegisterInterface("PN15PlatformStandin19PeerCommandsControlE",
                      static_cast<PlatformStandin::PeerCommandsControl*>(this));
  }

  using Common::DynamicCasterImpl::DynamicCast;
  std::string GetName() const override { return "PeerCommandsAddon"; }
  uint32_t GetVersion() const override { return 1; }
  void Initialize(const Core::AddonInitContext&) override {}

  std::shared_ptr<Vum::CommandFactory> MakeRunnerFactory(const Common::Guid& id) override {
    return std::make_shared<PlatformStandin::RunnerFactory>(id, output_);
  }
  std::shared_ptr<Vum::CommandFactory> MakeRecordingFactory(
      const Common::Guid& id, std::shared_ptr<PlatformStandin::RecordingScript> script) override {
    return std::make_shared<PlatformStandin::RecordingCommandFactory>(id, std::move(script));
  }
  std::shared_ptr<Vum::CommandFactory> MakeStagingFactory() override {
    return std::make_shared<PlatformStandin::StagingFactory>();
  }
  std::shared_ptr<Vum::CommandFactory> MakeValidationFactory() override {
    return std::make_shared<PlatformStandin::ValidationFactory>();
  }
  std::shared_ptr<Vum::CommandFactory> MakeReindexFactory() override {
    return std::make_shared<PlatformStandin::ReindexFactory>();
  }
  void SetOutputPath(const std::string& path) override { output_->SetPath(path); }

 private:
  // Shared with the factories, which may outlive the addon.
  std::shared_ptr<PlatformStandin::RunnerOutput> output_ = std::make_shared<PlatformStandin::RunnerOutput>();
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void LoadAddons(Core::AddonRegistrar& registrar) {
  std::unique_ptr<Core::Addon> addon = std::make_unique<PeerCommandsAddon>();
  registrar.RegisterAddon(addon);
}
