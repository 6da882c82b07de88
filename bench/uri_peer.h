// The peer of the URI benchmark, uriparser, behind a plain interface in its own translation
// unit, so that its calls are compiled as its own users compile them.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace Bench::UriPeer {

// Parses each text with uriParseSingleUriA and writes it back with uriToStringA; returns the
// total length of the texts written, or 0 when one of them does not parse.
size_t ParseAndWriteAll(const std::vector<std::string>& texts);

}  // namespace Bench::UriPeer
