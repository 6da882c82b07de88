// The pre- and post-command runners of the peer-commands module: a command made from a
// Shell::CommandParameters unit {"Command", "Arguments", "WorkingDirectory"} that runs Command
// as a program, with Arguments split into words (platform/peer_commands/command_line.h), in
// WorkingDirectory, and no shell unless the parameters name one ("/bin/sh", "-c \"...\"").
// A run logs the program, never its arguments. An exit status other than 0 ("ExitCode"), a
// signal, a program or folder that is missing, or arguments that cannot be split end the
// activity with an error; a cancel ends the program's process group (SIGTERM, SIGKILL after
// 5 s) and the activity as cancelled.
//
//   factories.Add(std::make_shared<PlatformStandin::RunnerFactory>(PlatformStandin::PreCommandRunnerId()));
#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "core/common/guid.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/vum/command/base_factory.h"

namespace PlatformStandin {

// The runners' command IDs.
inline constexpr char kPreCommandRunnerId[] = "73417128-5DAC-4263-83CD-4332EF280E7B";
inline constexpr char kPostCommandRunnerId[] = "4446F25F-8209-41FD-8E50-A1091C2CB721";
Common::Guid PreCommandRunnerId();
Common::Guid PostCommandRunnerId();

// The text property `name` of a command's argument unit; "" when the unit is no composite or has
// no such text.
Common::String ReadArgumentText(const Lyx::View::Unit& unit, const Lyx::StaticName& name);

// Where the programs' output goes: the path of an existing file, or empty for /dev/null.
// Shared by a factory and its commands; any thread.
class RunnerOutput {
 public:
  void SetPath(std::string path) {
    std::lock_guard<std::mutex> hold(lock_);
    path_ = std::move(path);
  }
  std::string Path() const {
    std::lock_guard<std::mutex> hold(lock_);
    return path_;
  }

 private:
  mutable std::mutex lock_;
  std::string path_;
};

class RunnerFactory final : public Vum::BaseCommandFactory {
 public:
  // `output` may be null: output to /dev/null.
  explicit RunnerFactory(const Common::Guid& id, std::shared_ptr<RunnerOutput> output = nullptr);
  // Reads the three texts (a missing or non-text one is empty); the run reports what is wrong
  // with them.
  std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit& argument) override;

 private:
  std::shared_ptr<RunnerOutput> output_;
};

}  // namespace PlatformStandin
