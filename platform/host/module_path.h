// Where the host program looks for the module when it is given no path: beside itself.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace Host {

inline constexpr const char* kModuleFileName = "libbackup_addon_module.so";
// The addon module with an archive-event handler factory that the host loads beside the module.
inline constexpr const char* kEventHandlerAddonFileName = "libevent_handler_addon.so";
// The peer-commands module with the workflow's runners and other commands, loaded beside it.
inline constexpr const char* kPeerCommandsFileName = "libpeer_commands_module.so";
// The backuper module of folders that the host loads beside the module.
inline constexpr const char* kBackuperModuleFileName = "libbackuper_module.so";

// The path of `file_name` (the module's by default) in the folder of the program that the
// symbolic link `program_link` (the process's own "/proc/self/exe") leads to; nullopt when the
// link cannot be read or does not lead to an absolute path, since the folder is then unknown.
inline std::optional<std::string> ModulePathBesideProgram(const char* program_link = "/proc/self/exe",
                                                          const char* file_name = kModuleFileName) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink(program_link, error);
  if (error || !program.is_absolute()) return std::nullopt;
  return (program.parent_path() / file_name).string();
}

}  // namespace Host
