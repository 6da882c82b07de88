// What tests and the host program ask of the addon of the peer-commands module (built from
// platform/peer_commands/), found through the addon's cast operation by the type name
// "PN15PlatformStandin19PeerCommandsControlE": factories of the pre- and post-command runners
// and of recording commands under any ID, and of the archive commands (staging, validation,
// re-index: platform/peer_commands/archive_commands.h), for the host's factories that the
// feature-registry and facade stand-ins hand out. Not part of what a real host gives the module. Any thread.
//
//   TestSupport::PeerModule peer(PEER_COMMANDS_PATH);
//   auto* control = static_cast<PlatformStandin::PeerCommandsControl*>(
//       peer.Find("PN15PlatformStandin19PeerCommandsControlE"));
//   PlatformStandin::OfferRunners(*control, factories);
//   PlatformStandin::OfferArchiveCommands(*control, factories);
//
// Factories, commands, units and errors the module made run its code: they must be gone before
// the module is unloaded.
#pragma once
#include <memory>
#include <string>

#include "core/common/guid.h"
#include "platform/feature_registry_standin.h"
#include "platform/recording_command.h"

namespace PlatformStandin {

class PeerCommandsControl {
 public:
  // A runner under `id` (the runners' own IDs, or any other).
  virtual std::shared_ptr<Vum::CommandFactory> MakeRunnerFactory(const Common::Guid& id) = 0;
  // Recording commands under `id` that follow `script` (platform/recording_command.h).
  virtual std::shared_ptr<Vum::CommandFactory> MakeRecordingFactory(const Common::Guid& id,
                                                                    std::shared_ptr<RecordingScript> script) = 0;
  // The staging command (copies the first stage's archive to the later stages), the archive
  // validation command (reads every item of the archive as a restore would, writing nothing)
  // and the re-index command (checks the archive's index), under the IDs the backup workflow
  // starts them by.
  virtual std::shared_ptr<Vum::CommandFactory> MakeStagingFactory() = 0;
  virtual std::shared_ptr<Vum::CommandFactory> MakeValidationFactory() = 0;
  virtual std::shared_ptr<Vum::CommandFactory> MakeReindexFactory() = 0;
  // The existing file that runners made from now on append their programs' output to (a
  // symbolic link is refused); empty: /dev/null.
  virtual void SetOutputPath(const std::string& path) = 0;

 protected:
  ~PeerCommandsControl() = default;
};

// Adds the pre-command and the post-command runner to `factories`.
inline void OfferRunners(PeerCommandsControl& control, CommandFactoriesStandin& factories) {
  Common::Guid pre;
  Common::Guid post;
  pre.Parse("73417128-5DAC-4263-83CD-4332EF280E7B");
  post.Parse("4446F25F-8209-41FD-8E50-A1091C2CB721");
  factories.Add(control.MakeRunnerFactory(pre));
  factories.Add(control.MakeRunnerFactory(post));
}

// Adds the staging, archive validation and re-index commands to `factories`.
inline void OfferArchiveCommands(PeerCommandsControl& control, CommandFactoriesStandin& factories) {
  factories.Add(control.MakeStagingFactory());
  factories.Add(control.MakeValidationFactory());
  factories.Add(control.MakeReindexFactory());
}

}  // namespace PlatformStandin
