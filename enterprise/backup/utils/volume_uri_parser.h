// Volume URIs taken apart into the storage location and the volume's own name: a path in a
// folder or on a share, the query of an "omvx" URI, the fragment of a tape or storage-server
// URI, the "stream" value of an online storage URI. Also the archive file-name helpers.
//
//   Common::String location, name;
//   Backup::Utils::SplitVolumeUri(u"smb://server/share/dir/Archive%20A.jvx", location, name);
//   // location u"smb://server/share/dir/", name u"Archive A.jvx"
#pragma once
#include <memory>

#include "core/common/string.h"
#include "core/common/uri/uri.h"

namespace Backup::Utils {

// The parts of one volume URI, worked out when the parser is made. One thread at a time.
class VolumeNameParser {
 public:
  VolumeNameParser() = default;
  VolumeNameParser(const VolumeNameParser&) = delete;
  VolumeNameParser& operator=(const VolumeNameParser&) = delete;

  // Empty when no rule took the text apart. May throw what the URI value throws.
  virtual Common::String GetVolumeName() const = 0;
  virtual Common::String GetLocationUri() const = 0;
  // The volume URI again (an online one with its normalized location and the name as its
  // "stream" value).
  virtual Common::String GetVolumeUri() const = 0;
  virtual ~VolumeNameParser() = default;
};

// The parser that fits `volume_uri`. Throws Common::Error for a text the URI value cannot
// read, and for a bad escape in a volume name.
std::unique_ptr<VolumeNameParser> CreateVolumeNameParser(const Common::String& volume_uri);

// `location_uri` and `volume_name` from the parser of `volume_uri`; both empty when no rule
// takes the text apart. Throws as CreateVolumeNameParser.
void SplitVolumeUri(const Common::String& volume_uri, Common::String& location_uri, Common::String& volume_name);

// The name ends with ".jvx" or ".jvxx", ASCII letters in any case.
bool HasArchiveExtension(const Common::String& name);
bool HasJvxExtension(const Common::String& name);
bool HasJvxxExtension(const Common::String& name);
// False for an empty suffix; ASCII letters compare regardless of case, other units exactly.
bool EndsWithNoCase(const Common::String& text, const Common::String& suffix);
// Splits at the last '.': `base` before it, `extension` from it on (dot included). Without a
// '.' the whole name is the base and the extension is empty.
void SplitAtLastDot(const Common::String& name, Common::String& base, Common::String& extension);
// The base that SplitAtLastDot gives.
Common::String GetNameWithoutExtension(const Common::String& name);

}  // namespace Backup::Utils

// True for a text that reads as a URI with the scheme "omvx" and the path "/removable"; false
// for the empty text. Throws what the URI value throws for another unreadable text.
bool IsRemovableUri(const Common::String& text);
// "omvx:/removable" with the query "path=<path>&strid=<strid>", both values encoded.
Uri MakeRemovableUri(const Common::String& strid, const Common::String& path);
