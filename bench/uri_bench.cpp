// Reading storage URIs into URI values and writing them back, against uriparser parsing and
// writing the same locations.
#include <string>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/uri_peer.h"
#include "core/common/uri/uri.h"
#include "core/common/uri/utils.h"
#include "enterprise/common/strings/utf8.h"

namespace {

struct StorageUris {
  std::vector<Common::String> texts;  // as users give them: paths, drives and URIs
  std::vector<std::string> uri_forms;  // the same locations in URI form, UTF-8, for the peer
};

// About 1,000 locations: local paths, drive paths, SMB shares, FTP with a user, and online
// locations whose queries are escaped twice.
const StorageUris& Storage() {
  static const StorageUris uris = [] {
    StorageUris made;
    for (int i = 0; i < 200; ++i) {
      const std::string n = std::to_string(i);
      made.texts.push_back(Common::MakeU16String(("/home/user" + n + "/backups/Daily " + n + "/archive.jvx").c_str()));
      made.texts.push_back(Common::MakeU16String(("C:/Backups/Machine " + n + "/Weekly").c_str()));
      made.texts.push_back(Common::MakeU16String(("smb://server" + n + ".example.com/share/Backups/" + n).c_str()));
      made.texts.push_back(
          Common::MakeU16String(("ftp://user" + n + "@ftp" + n + ".example.com:21/backups/" + n + "/full").c_str()));
      UriUtils::QueryMap query = {{u"provider", u"1"},
                                  {u"account", Common::MakeU16String(("user" + n + "@example.com").c_str())},
                                  {u"container", Common::MakeU16String(("box " + n).c_str())}};
      made.texts.push_back(UnparseUri(u"omvx", u"", u"", -1, u"/online", UriUtils::MakeQuery(query), u""));
    }
    for (const Common::String& text : made.texts) made.uri_forms.push_back(ConvertToUtf8(Uri(text).ToString()));
    return made;
  }();
  return uris;
}

size_t Count(const StorageUris& uris) { return uris.texts.size(); }

[[maybe_unused]] const bool kParseAndWrite = Bench::RegisterCase<StorageUris>(
    "UriParseWrite", {{"storage", &Storage, &Count}},
    {
        {"module",
         [](benchmark::State& state, const StorageUris& uris) {
           for (auto _ : state) {
             size_t total = 0;
             for (const Common::String& text : uris.texts) total += Uri(text).ToString().size();
             benchmark::DoNotOptimize(total);
           }
         }},
        {"uriparser",
         [](benchmark::State& state, const StorageUris& uris) {
           if (Bench::UriPeer::ParseAndWriteAll(uris.uri_forms) == 0) {
             state.SkipWithError("uriparser refuses a text");
             return;
           }
           for (auto _ : state) benchmark::DoNotOptimize(Bench::UriPeer::ParseAndWriteAll(uris.uri_forms));
         }},
    });

}  // namespace
