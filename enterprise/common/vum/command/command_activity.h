// Sub-command activities: the request a command hands the host to start a child command, the
// host services that start it (the facade, service 382) or find a factory for running it on
// the caller's thread (the feature registry, service 320), and the two entry points.
//
//   std::unique_ptr<Runtime::ActivityClient> child =
//       Vum::StartCommandActivity(*this, step_id, argument, nullptr);  // cancelled with *this
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/activity_client.h"

namespace Vum {

class CommandBase;
class CommandFactory;

inline constexpr uint32_t kNoInprocessFactoryCode = 0x01350011;
inline constexpr uint32_t kInprocessCreationFailedCode = 0x0135002D;
inline constexpr uint32_t kFacadeGaveNoClientCode = 0x01350060;
inline constexpr uint32_t kFeatureRegistryServiceId = 320;
inline constexpr uint32_t kFacadeServiceId = 382;

// Copied member by member; copies share their units.
struct CommandActivityRequest {
  // The environment's "MessageID" text; empty when there is none.
  Common::String MessageId;
  Common::Guid CommandId;
  std::shared_ptr<const Lyx::View::Unit> Argument;
  uint8_t Flag = 0;
  Common::Guid ParentProcess;
  Common::Guid ParentActivity;
  std::shared_ptr<const Lyx::View::Unit> Environment;
  std::array<uint8_t, 16> Trailer{};
  std::string TrailerText;
};

// The host's registry of command factories it can hand out for running in process.
class FeatureRegistry : private Common::NonCopyable {
 public:
  virtual ~FeatureRegistry() = default;

  // The factory for `command_id` in `out` (empty when the registry has none); a failure when
  // it cannot tell.
  virtual Common::Error FindInprocessFactory(const Common::Guid& command_id, std::shared_ptr<CommandFactory>& out) = 0;

 protected:
  FeatureRegistry() = default;
};

// The request as the entry points build it: a copy of `argument` and the child's environment
// (the context's, with `environment` overlaid when given) made with the host's view unit
// factory, the context's process and activity ids as parents. Throws Common::Error.
CommandActivityRequest MakeCommandActivityRequest(CommandBase& command, const Common::Guid& command_id,
                                                  const Lyx::View::Unit& argument,
                                                  std::shared_ptr<const Lyx::View::Unit> environment);

// Starts the child through the host's facade and lists it with `command`, which cancels it
// when cancelled. Throws Common::Error (a missing facade: the service holder's error; a facade
// that gives no client: 0x01350060 naming the command ID, nothing listed).
std::unique_ptr<Runtime::ActivityClient> StartCommandActivity(CommandBase& command, const Common::Guid& command_id,
                                                              const Lyx::View::Unit& argument,
                                                              std::shared_ptr<const Lyx::View::Unit> environment);

// Runs the child on the calling thread in a context over the command's when the feature
// registry gives an infrastructural factory of number 2; starts it like StartCommandActivity
// otherwise, and when the registry fails (with StartCommandActivity's errors). The child's own
// failure is its client's result.
// Throws 0x01350011 when the registry succeeds without a factory, 0x0135002D (the cause as
// reason) when the factory makes no command.
std::unique_ptr<Runtime::ActivityClient> ProcessInOriginalContext(CommandBase& command, const Common::Guid& command_id,
                                                                  const Lyx::View::Unit& argument,
                                                                  std::shared_ptr<const Lyx::View::Unit> environment);

}  // namespace Vum

namespace Runtime {

// The host's starter of child activities.
class Facade : private Common::NonCopyable {
 public:
  virtual ~Facade() = default;

  // Starts the command the request names; the client of the child. Throws Common::Error.
  virtual std::unique_ptr<ActivityClient> StartActivity(const Vum::CommandActivityRequest& request) = 0;

 protected:
  Facade() = default;
};

}  // namespace Runtime
