// Controls of the Linux support stand-in, for tests. Not part of what a real host gives the
// module.
#pragma once
#include <map>
#include <string>

namespace PlatformStandin {

// How many times LinuxEx::NetDHCPInit has been called since the last reset.
int NetDHCPInitCalls();
void ResetNetDHCPInitCalls();

// The names LinuxEx::ResolveNetbiosName knows, each to its address text; replaces the table
// (an empty table knows no name, as at start).
void SetNetbiosNames(std::map<std::string, std::string> names);

}  // namespace PlatformStandin
