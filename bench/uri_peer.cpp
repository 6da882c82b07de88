// uriparser reading and writing URI texts.
#include "bench/uri_peer.h"

#include <uriparser/Uri.h>

#include <cstdlib>

namespace Bench::UriPeer {

// Takes each text through parsing, sizing, writing and release in turn, keeping no URI between
// texts; the first failure at any stage drops the running total and returns 0.
size_t ParseAndWriteAll(const std::vector<std::string>& texts) {
  size_t total = 0;
  for (const std::string& text : texts) {
    UriUriA uri;
    const char* error_position = nullptr;
    if (uriParseSingleUriA(&uri, text.c_str(), &error_position) != URI_SUCCESS) return 0;
    int required = 0;
    if (uriToStringCharsRequiredA(&uri, &required) != URI_SUCCESS) {
      uriFreeUriMembersA(&uri);
      return 0;
    }
    // The required count leaves out the closing null, so a 20-character URI needs a buffer of 21.
    char* written = static_cast<char*>(std::malloc(static_cast<size_t>(required) + 1));
    int count = 0;
    if (written == nullptr || uriToStringA(written, &uri, required + 1, &count) != URI_SUCCESS) {
      std::free(written);
      uriFreeUriMembersA(&uri);
      return 0;
    }
    total += static_cast<size_t>(count);
    std::free(written);
    uriFreeUriMembersA(&uri);
  }
  return total;
}

}  // namespace Bench::UriPeer
