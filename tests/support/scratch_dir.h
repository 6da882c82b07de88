// A scratch folder shared by a test process and its death-test children, and file helpers.
#pragma once
#include <string>

namespace TestSupport {

// A folder made on first use and removed when the process that made it exits. A death-test
// child started with the "threadsafe" style finds the same folder (it inherits the folder's
// name through the environment), so files the child writes can be read by the parent.
const std::string& ScratchDir();

// `name` inside ScratchDir().
std::string ScratchPath(const std::string& name);

// `name` inside ScratchDir() as a new empty folder (what an earlier run in this process left
// there is removed first); empty when it cannot be made.
std::string FreshScratchFolder(const std::string& name);

// The whole file, or the empty string when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Replaces the file's contents; false when it cannot be written.
bool WriteWholeFile(const std::string& path, const std::string& contents);

}  // namespace TestSupport
