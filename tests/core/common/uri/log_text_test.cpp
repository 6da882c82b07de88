// Tests of URI texts with their passwords cut out for log lines.
#include "core/common/uri/log_text.h"

#include <gtest/gtest.h>

#include "enterprise/common/strings/utf8.h"

namespace {

TEST(UriWithoutPassword, CutsThePasswordOfEveryAuthority) {
  const struct {
    const char16_t* text;
    const char* expected;
  } cases[] = {
      {u"ftp://u:pw@h/x", "ftp://u@h/x"},
      {u"ftp://u:pw@h", "ftp://u@h"},
      {u"ftp://u:pw@h:21/x?q#f", "ftp://u@h:21/x?q#f"},
      {u"ftp://u:p@ss@h/x", "ftp://u@h/x"},
      {u"ftp://u:@h/x", "ftp://u@h/x"},
      {u"ftp://:pw@h/x", "ftp://@h/x"},
      // Texts the URI value refuses lose it too.
      {u"ftp://u:pw@[h/x", "ftp://u@[h/x"},
      {u"smb://dom;u:pw@h\\share", "smb://dom;u@h\\share"},
      // Wrapped and composite texts: each authority.
      {u"omvx:/local?ftp://u:pw@h/x", "omvx:/local?ftp://u@h/x"},
      {u"sftp://a:1@h/#yuq://b:2@k/A", "sftp://a@h/#yuq://b@k/A"},
      // Nothing to cut.
      {u"ftp://u@h/x", "ftp://u@h/x"},
      {u"ftp://h:21/x@y:z", "ftp://h:21/x@y:z"},
      {u"ftp://h:21?a@b", "ftp://h:21?a@b"},
      {u"file:/var/backup", "file:/var/backup"},
      {u"a:b@c", "a:b@c"},
      {u"://:@", "://@"},
      {u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ConvertToUtf8(UriUtils::WithoutPassword(c.text)), c.expected);
    EXPECT_EQ(UriUtils::WithoutPasswordUtf8(c.text), c.expected);
  }
}

}  // namespace
