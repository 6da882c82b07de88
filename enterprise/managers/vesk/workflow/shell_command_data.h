// The argument and result of a shell command that a backup runs before or after itself.
//
//   Shell::CommandParameters parameters(factory);
//   parameters.SetCommand(u"/usr/bin/sync");
//
// Both classes are registered at start-up. Objects and their unit trees are used by one thread
// at a time; DefaultValue from any thread.
#pragma once
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"

namespace Shell {

// {"Command", "Arguments", "WorkingDirectory"}: texts.
class CommandParameters : public Lyx::DeclaredRecord<CommandParameters, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  void SetCommand(const Common::String& value);
  void SetArguments(const Common::String& value);
  void SetWorkingDirectory(const Common::String& value);
};

// {"ResultCode": dword}.
class CommandResult : public Lyx::DeclaredRecord<CommandResult, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace Shell
