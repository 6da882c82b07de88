// Volume file names taken apart into the archive's base name, backup type, counters and
// extension: the current scheme ('Archive_full_b1_s1_v1.jvx') and the older one
// ('Archive(2).jvx').
//
//   auto parser = Corvane::Archive::CreateVolumeNameParser(u"Archive_inc_b2_s3.jvx");
//   parser->IsValid();      // true
//   parser->GetBaseName();  // u"Archive"
//   parser->GetSNumber();   // 3
//
// Parsers do their work when made and are read-only afterwards; no shared state.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/string.h"

namespace Corvane::Archive {

// Backup types of the current scheme.
inline constexpr uint32_t kFullBackup = 0;
inline constexpr uint32_t kIncrementalBackup = 1;
inline constexpr uint32_t kDifferentialBackup = 2;

class VolumeNameParser {
 public:
  virtual ~VolumeNameParser() = default;
  // True when the name followed the current scheme.
  virtual bool IsValid() const = 0;
  virtual Common::String GetBaseName() const = 0;
  virtual uint32_t GetBackupType() const = 0;
  virtual uint32_t GetBNumber() const = 0;
  virtual uint32_t GetSNumber() const = 0;
  virtual uint32_t GetVNumber() const = 0;
  // Without the dot.
  virtual Common::String GetExtension() const = 0;
};

// The parsed fields; before parsing: not valid, empty texts, full backup, counters 1.
class VolumeNameParserBase : public VolumeNameParser {
 public:
  bool IsValid() const override { return valid_; }
  Common::String GetBaseName() const override { return base_name_; }
  uint32_t GetBackupType() const override { return backup_type_; }
  uint32_t GetBNumber() const override { return b_number_; }
  uint32_t GetSNumber() const override { return s_number_; }
  uint32_t GetVNumber() const override { return v_number_; }
  Common::String GetExtension() const override { return extension_; }

 protected:
  bool valid_ = false;
  Common::String base_name_;
  uint32_t backup_type_ = kFullBackup;
  uint32_t b_number_ = 1;
  uint32_t s_number_ = 1;
  uint32_t v_number_ = 1;
  Common::String extension_;
};

// Reads, from the end backwards: ["-" n] ["_v" n] "_s" n "_b" n "_" type word ("full", "diff",
// "inc"), the rest being the base name. Counters keep the low 32 bits of their value; one past
// 64 bits, or any missing part, leaves every field as before parsing.
class VolumeNameParserV2 final : public VolumeNameParserBase {
 public:
  explicit VolumeNameParserV2(const Common::String& file_name);
};

// 'Name(n)' or 'Name(n)m' gives the base name 'Name'; any other name is its own base name.
// Never valid; the counters keep their values before parsing.
class VolumeNameParserV1 final : public VolumeNameParserBase {
 public:
  explicit VolumeNameParserV1(const Common::String& file_name);
};

// A V2 parser when the name follows the current scheme, else a V1 parser.
std::unique_ptr<VolumeNameParser> CreateVolumeNameParser(const Common::String& file_name);

}  // namespace Corvane::Archive
