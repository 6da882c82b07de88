// Files of the source tree that fuzz replay tests read: seed corpora and kept failed inputs.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// The checkout holding `marker_dir` (a path relative to the project root): the first folder
// above the working directory or the test program that has it. Empty when there is none.
std::filesystem::path FindSourceRoot(const char* marker_dir);

// The regular files directly in `dir`; none when it is not a folder.
std::vector<std::filesystem::path> RegularFilesIn(const std::filesystem::path& dir);

// The whole file as bytes; empty when it cannot be read.
std::vector<uint8_t> FileBytes(const std::filesystem::path& file);

// A checked-in fuzz input: the file's name and its bytes.
struct FuzzInput {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Every regular file directly in `dir` (a path relative to the project root, found as by
// FindSourceRoot); none when the folder is not there.
std::vector<FuzzInput> ReadFuzzInputs(const char* dir);

}  // namespace TestSupport
