// The URI value: classification of texts, components, the re-made text and its errors.
#include "core/common/uri/uri.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;

struct UriCase {
  std::u16string text;
  std::u16string scheme, host;
  int32_t port;
  std::u16string path, query, fragment;
  std::u16string written;
};

TEST(Uri, ReadsTextsOfEveryForm) {
  const UriCase cases[] = {
      {u"abc://Server1:8080/a%20b?x=1#top", u"abc", u"server1", 8080, u"/a b", u"x=1", u"top",
       u"abc://server1:8080/a%20b?x%3d1#top"},
      {u"ABC://server1/", u"abc", u"server1", -1, u"/", u"", u"", u"abc://server1/"},
      {u"abc://server1:/x", u"abc", u"server1", 0, u"/x", u"", u"", u"abc://server1:0/x"},
      // a: local absolute paths are taken literally
      {u"/home/user1/my file", u"file", u"", -1, u"/home/user1/my file", u"", u"", u"file:/home/user1/my%20file"},
      {u"/a%41", u"file", u"", -1, u"/a%41", u"", u"", u"file:/a%2541"},
      {u"/", u"file", u"", -1, u"/", u"", u"", u"file:/"},
      {u"/a:b?c#d", u"file", u"", -1, u"/a:b?c#d", u"", u"", u"file:/a%3ab%3fc%23d"},
      {u"/server1:445/share", u"file", u"", -1, u"/server1:445/share", u"", u"", u"file:/server1%3a445/share"},
      // b: ftp, smb and nfs keep their escapes
      {u"ftp://server1/a%41", u"ftp", u"server1", -1, u"/aA", u"", u"", u"ftp://server1/aA"},
      {u"SMB://server1/share/a b", u"smb", u"server1", -1, u"/share/a b", u"", u"", u"smb://server1/share/a%20b"},
      {u"nFs://h/x?k=a b", u"nfs", u"h", -1, u"/x", u"k=a b", u"", u"nfs://h/x?k%3da%20b"},
      // c: drives
      {u"C:\\backup\\x", u"file", u"", -1, u"C:\\backup\\x", u"", u"", u"file:C:\\backup\\x"},
      {u"a:b", u"file", u"", -1, u"a:b", u"", u"", u"file:a:b"},
      // d: schemes
      {u"host1:123", u"host1", u"", -1, u"123", u"", u"", u"host1:123"},
      {u"file:///etc/x", u"file", u"", -1, u"/etc/x", u"", u"", u"file:/etc/x"},
      // e: everything else
      {u"abc", u"file", u"", -1, u"abc", u"", u"", u"file:abc"},
      {u"my_scheme:x", u"file", u"", -1, u"my_scheme:x", u"", u"", u"file:my_scheme:x"},
      {u"//server1/share/dir", u"file", u"server1", -1, u"/share/dir", u"", u"", u"file://server1/share/dir"},
      // two slashes are no local path: the ':' is kept and the port read
      {u"//server1:445/share", u"file", u"server1", 445, u"/share", u"", u"", u"file://server1:445/share"},
      {u"\\\\server1\\share", u"file", u"server1", -1, u"\\share", u"", u"", u"file://server1\\share"},
      {u"a b%", u"file", u"", -1, u"a b%", u"", u"", u"file:a%20b%25"},
      {u"\u00e9t\u00e9", u"file", u"", -1, u"\u00e9t\u00e9", u"", u"", u"file:%c3%a9t%c3%a9"},
      // long texts, read in blocks
      {u"abc://Server1.Example.COM/Backups/Daily%20Full?Key=Value%41#Part%32", u"abc", u"server1.example.com", -1,
       u"/Backups/Daily Full", u"Key=ValueA", u"Part2", u"abc://server1.example.com/Backups/Daily%20Full?Key%3dValueA#Part2"},
      {u"abc://server1.example.com/abcdefghij\u00e9klm", u"abc", u"server1.example.com", -1, u"/abcdefghij\u00e9klm",
       u"", u"", u"abc://server1.example.com/abcdefghij%c3%a9klm"},
      {u"/home/user1/backups/Daily 1/archive.jvx", u"file", u"", -1, u"/home/user1/backups/Daily 1/archive.jvx", u"",
       u"", u"file:/home/user1/backups/Daily%201/archive.jvx"},
      {u"/home/user1/backups/Daily 1/%", u"file", u"", -1, u"/home/user1/backups/Daily 1/%", u"", u"",
       u"file:/home/user1/backups/Daily%201/%25"},
      // empty parts
      {u"abc://server1?#", u"abc", u"server1", -1, u"", u"", u"", u"abc://server1"},
      {u"abc:", u"abc", u"", -1, u"", u"", u"", u"abc:"},
  };
  for (const UriCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.text));
    Uri uri(c.text);
    EXPECT_EQ(uri.GetScheme(), c.scheme);
    EXPECT_EQ(uri.GetHost(), c.host);
    EXPECT_EQ(uri.GetPort(), c.port);
    EXPECT_EQ(uri.GetPath(), c.path);
    EXPECT_EQ(uri.GetQuery(), c.query);
    EXPECT_EQ(uri.GetFragment(), c.fragment);
    EXPECT_EQ(uri.ToString(), c.written);
  }
}

TEST(Uri, WritesTheUserWithoutThePassword) {
  Uri uri(u"ftp://user1:secret@server1/x");
  EXPECT_EQ(uri.GetHost(), u"server1");
  EXPECT_EQ(uri.ToString(), u"ftp://user1@server1/x");
  Uri long_user(u"ftp://backupuser1:secret%20password@ftp1.example.com:21/backups/1/full");
  EXPECT_EQ(long_user.ToString(), u"ftp://backupuser1@ftp1.example.com:21/backups/1/full");
  EXPECT_EQ(UnparseUri(u"s", u"a@b c", u"h:1", 65535, u"p", u"", u""), u"s://a%40b%20c@h%3a1:65535/p");
  EXPECT_EQ(UnparseUri(u"s", u"u", u"", 21, u"/p", u"", u""), u"s:/p");  // user and port need a host
  EXPECT_EQ(UnparseUri(u"", u"u", u"h", 1, u"/p", u"q", u"f"), u"");
  EXPECT_EQ(UnparseUri(u"s", u"", u"", -1, u"\\p", u"a&b", u"c@d"), u"s:\\p?a%26b#c%40d");
  EXPECT_EQ(UnparseUri(u"s", u"", u"h", INT32_MIN, u"", u"", u""), u"s://h:2147483648");
}

TEST(Uri, HostThatWouldReadAsAnAddressPrefixIsWrittenReadably) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"60.0.0.0.1", u"ab://%360.0.0.0.1"},
      {u"1.2.3.4x", u"ab://%31.2.3.4x"},
      {u"1.2.3.4", u"ab://1.2.3.4"},          // the whole host is the address
      {u"1.2.3.45", u"ab://1.2.3.45"},
      {u"1.2.3.4567", u"ab://1.2.3.4567"},    // '456' is no octet: read as a name
      {u"256.1.1.1.1", u"ab://256.1.1.1.1"},
      {u"1.2.3", u"ab://1.2.3"},
  };
  for (const auto& [host, written] : cases) {
    SCOPED_TRACE(ConvertToUtf8(host));
    EXPECT_EQ(UnparseUri(u"ab", u"", host, -1, u"", u"", u""), written);
    EXPECT_EQ(Uri(written).GetHost(), host);
  }
  Uri uri(u"ab://60.%30.0.0.1");
  EXPECT_EQ(uri.GetHost(), u"60.0.0.0.1");
  EXPECT_EQ(uri.ToString(), u"ab://%360.0.0.0.1");
}

struct ErrorCase {
  std::u16string text;
  uint32_t code;
  uint32_t line;
  uint64_t id;
  std::u16string string;  // empty: not checked
};

TEST(Uri, ParseErrorsNameTheirSite) {
  const ErrorCase cases[] = {
      {u"", 0x260001, 154, 0xEA40B4277FBFBA0Eull, u""},
      {u"abc://server1/a[1]", 0x260002, 189, 0xEA40B4277FBFBA31ull, u"["},
      {u"abc://server1/a#b#c", 0x260002, 189, 0xEA40B4277FBFBA31ull, u"#"},
      {u"ab:x%4", 0x260002, 197, 0xEA40B4277FBFBA39ull, u""},
      {u"ab://[::1]/", 0x260002, 197, 0xEA40B4277FBFBA39ull, u""},
      {u"abc://server1/%ff", 0x260003, 32, 0x559A7DC66E4555DAull, u""},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.text));
    const Common::Error e = ExpectThrows<Common::Error>([&] { Uri uri(c.text); });
    EXPECT_THAT(e, HasCode(c.code));
    EXPECT_EQ(e.GetLocation().line, c.line);
    EXPECT_EQ(e.GetLocation().id, c.id);
    if (c.code == 0x260002) {
      EXPECT_STREQ(e.GetParameterNames(), "string,$module");
      EXPECT_STREQ(e.GetLocation().function, "ParseUri");
      ASSERT_NE(e.GetWideParameter("string"), nullptr);
      const std::u16string string = e.GetWideParameter("string");
      if (!c.string.empty()) {
        EXPECT_EQ(string, c.string);
      } else {
        EXPECT_FALSE(string.empty());
      }
    }
  }
}

TEST(Uri, SettersMakeTheValueValidateOnce) {
  Uri uri(u"abc://server1/y");
  uri.SetPath(u"x");
  EXPECT_EQ(uri.ToString(), u"abc://server1/x");
  uri.SetQuery(u"a=1&b");
  uri.SetFragment(u"top");
  uri.SetScheme(u"ftp");
  EXPECT_EQ(uri.ToString(), u"ftp://server1/x?a%3d1%26b#top");
  EXPECT_EQ(uri.GetQuery(), u"a=1&b");

  Uri empty_scheme(u"abc:/y");
  empty_scheme.SetScheme(u"");
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { empty_scheme.ToString(); }), HasCode(0x260001u));
}

TEST(Uri, PathThatReadsAsAuthorityFails) {
  Uri uri(u"abc:/y");
  uri.SetPath(u"//x");
  const Common::Error e = ExpectThrows<Common::Error>([&] { uri.ToString(); });
  EXPECT_THAT(e, HasCode(0x260004u));
  EXPECT_EQ(e.GetLocation().line, 274u);
  EXPECT_EQ(e.GetLocation().id, 0xEA40B4277FBFBA86ull);
  EXPECT_STREQ(e.GetLocation().function, "UnparseUri");
  EXPECT_EQ(std::u16string(e.GetWideParameter("string")), u"//x");
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { UnparseUri(u"s", u"", u"", -1, u"\\/x", u"", u""); }),
              HasCode(0x260004u));
}

TEST(Uri, FailedValidationLeavesTheValueDirty) {
  Uri uri(u"abc:/y");
  uri.SetScheme(u"ab:[");  // the scheme is written as it stands, so the text stops at '['
  const Common::Error e = ExpectThrows<Common::Error>([&] { uri.ToString(); });
  EXPECT_THAT(e, HasCode(0x260002u));
  EXPECT_EQ(std::u16string(e.GetWideParameter("string")), u"[");
  EXPECT_EQ(uri.GetScheme(), u"ab:[");
  EXPECT_EQ(uri.GetPath(), u"/y");
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { uri.ToString(); }), HasCode(0x260002u));
  uri.SetScheme(u"ab");
  EXPECT_EQ(uri.ToString(), u"ab:/y");
}

TEST(Uri, CopyTakesTheDirtyFlag) {
  Uri dirty(u"abc:/y");
  dirty.SetScheme(u"ab:[");
  Uri copy(dirty);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { copy.ToString(); }), HasCode(0x260002u));

  Uri clean(u"abc://h:1/y");
  Uri clean_copy(clean);
  EXPECT_EQ(clean_copy.ToString(), u"abc://h:1/y");
  EXPECT_EQ(clean_copy.GetPort(), 1);
}

TEST(Uri, ParseAfterAFailedOneReadsAfresh) {
  // Each fails at another stage: decoding, the end of an escape, an unread rest, an authority.
  const std::u16string failing[] = {u"abc://server1/%ff", u"ab:x%4", u"abc://server1/a[1]", u"ab://[::1]/"};
  for (const std::u16string& bad : failing) {
    SCOPED_TRACE(ConvertToUtf8(bad));
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { Uri uri(bad); }), testing::AnyOf(HasCode(0x260002u), HasCode(0x260003u)));
    Uri uri(u"abc://U1:pw@Server1:445/share/a%20b?x=1#f");
    EXPECT_EQ(uri.GetScheme(), u"abc");
    EXPECT_EQ(uri.GetHost(), u"server1");
    EXPECT_EQ(uri.GetPort(), 445);
    EXPECT_EQ(uri.GetPath(), u"/share/a b");
    EXPECT_EQ(uri.GetQuery(), u"x=1");
    EXPECT_EQ(uri.GetFragment(), u"f");
    EXPECT_EQ(uri.ToString(), u"abc://U1@server1:445/share/a%20b?x%3d1#f");
  }
}

TEST(Uri, ShortTextAfterALongOneReadsAfresh) {
  Uri long_one(u"abc:/" + std::u16string(100000, u'a') + u"?q");
  EXPECT_EQ(long_one.GetPath(), u"/" + std::u16string(100000, u'a'));
  EXPECT_EQ(long_one.GetQuery(), u"q");
  Uri uri(u"abc://h/x");
  EXPECT_EQ(uri.GetHost(), u"h");
  EXPECT_EQ(uri.GetPath(), u"/x");
  EXPECT_EQ(uri.GetQuery(), u"");
}

TEST(UriConcurrency, ValuesParseOnManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kRounds; ++i) {
        const std::u16string host = u"server" + std::u16string(1, static_cast<char16_t>(u'a' + t));
        Uri uri(u"smb://U1:pw@" + host + u":445/share/a b?x=1#f");
        if (uri.GetHost() != host || uri.GetPort() != 445 || uri.GetPath() != u"/share/a b") ++failures[t];
        uri.SetPath(u"/other");
        if (uri.ToString() != u"smb://U1@" + host + u":445/other?x%3d1%23f") ++failures[t];
        try {
          Uri bad(u"abc://h/a[" + host);
          ++failures[t];
        } catch (const Common::Error& e) {
          if (e.GetCode() != 0x260002) ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
