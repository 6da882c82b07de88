// The URI scanner run directly over bytes.
#include "URIParser.hpp"

#include <antlr/SemanticException.hpp>
#include <antlr/TokenStreamRecognitionException.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/common/error.h"
#include "core/common/uri/lexer_input.h"
#include "tests/support/error_matchers.h"

namespace {

// Runs the URI scanner over many short texts and compares the parts it leaves in its public
// members. One route reads from a stream with a new lexer, the other from a memory buffer whose
// lexer can be used again; most tables go through both, so the two have to agree. Scanning may
// stop before the end of a text without an error, which is why the first unread byte is compared
// too. Further tests cover error messages, recovery after a failure, a single rule run alone, and
// the token interface.
struct Components {
  std::u16string scheme{};
  std::u16string user{};
  std::u16string host{};
  int32_t port = -1;
  std::u16string path{};
  std::u16string query{};
  std::u16string fragment{};
  int next = -1;  // the first byte left unconsumed, -1 at the end
  bool operator==(const Components&) const = default;
};

// GoogleTest finds this function through the namespace of Components, so it has to stay beside the
// type. The unread byte is printed as a number: '5' appears as 53.
void PrintTo(const Components& c, std::ostream* os) {
  auto u8 = [](const std::u16string& s) { return ConvertToUtf8(s); };
  *os << "{" << u8(c.scheme) << "|" << u8(c.user) << "|" << u8(c.host) << "|" << c.port << "|" << u8(c.path) << "|"
      << u8(c.query) << "|" << u8(c.fragment) << "| next " << c.next << "}";
}

// Runs the top rule once; scanner errors leave the test to its caller.
Components Scan(const std::string& text) {
  std::istringstream in(text);
  URIParser lexer(in);
  lexer.Reset();
  // The argument false asks for no token; the results are read from the lexer's members instead.
  lexer.mURI(false);
  // LA(1) looks at the next character without consuming it and gives -1 at the end of the input,
  // which matches the default of `next`.
  return {lexer.scheme, lexer.user, lexer.host, lexer.port, lexer.path, lexer.query, lexer.fragment, lexer.LA(1)};
}

// Runs the top rule over `text` in place, on a lexer that earlier runs have used.
Components ScanInPlace(URIParser& lexer, UriLexerInput& input, const std::string& text) {
  input.Assign(text);
  lexer.Restart();
  lexer.mURI(false);
  return {lexer.scheme, lexer.user, lexer.host, lexer.port, lexer.path, lexer.query, lexer.fragment, lexer.LA(1)};
}

// The same over a lexer of its own.
Components ScanInPlace(const std::string& text) {
  // Declared before the lexer so that it is destroyed after it; the lexer reads from this object.
  UriLexerInput input;
  URIParser lexer(input);
  lexer.UseInput(input);
  return ScanInPlace(lexer, input, text);
}

// Parts left out at the end of an expected value keep their defaults, so {u"ab"} also demands port
// -1 and nothing unread. Initialisation goes by position, so a case that names a path has to write
// out the -1 before it.
struct ScanCase {
  std::string text;
  Components expected;
};

TEST(URIParser, TakesTextsApart) {
  // An octet takes at most three digits. In "1.2.3.2345" the last one reads 234, which is valid,
  // so the address ends there and '5' stays unread. In "1.2.3.4567" it reads 456, which is above
  // 255, so the address is given up and the whole text becomes a host name. Host letters are put
  // in lower case but decoded escapes are not: "%41B" gives "Ab".
  const ScanCase cases[] = {
      {"abc://user1@server1:21/d%2fir/x?q=1/2?3#frag",
       {u"abc", u"user1", u"server1", 21, u"/d/ir/x", u"q=1/2?3", u"frag"}},
      {"a1:x", {u"a1", u"", u"", -1, u"x"}},
      {"ab_c:x", {u"ab_c", u"", u"", -1, u"x"}},
      {"AB+.-9:x", {u"ab+.-9", u"", u"", -1, u"x"}},
      {"ab:/x", {u"ab", u"", u"", -1, u"/x"}},
      {"ab://x", {u"ab", u"", u"x", -1, u""}},
      {"ab:///x", {u"ab", u"", u"", -1, u"/x"}},
      {"ab:\\\\x\\y", {u"ab", u"", u"x", -1, u"\\y"}},
      {"ab:/\\x/y", {u"ab", u"", u"x", -1, u"/y"}},
      {"ab:", {u"ab"}},
      {"ab://1.2.3.4/", {u"ab", u"", u"1.2.3.4", -1, u"/"}},
      {"ab://256.1.1.1/", {u"ab", u"", u"256.1.1.1", -1, u"/"}},
      {"ab://1.2.3/", {u"ab", u"", u"1.2.3", -1, u"/"}},
      {"ab://010.1.1.1/", {u"ab", u"", u"010.1.1.1", -1, u"/"}},
      {"ab://1.2.3.2345/", {u"ab", u"", u"1.2.3.234", -1, u"", u"", u"", '5'}},
      {"ab://1.2.3.4567/", {u"ab", u"", u"1.2.3.4567", -1, u"/"}},
      {"ab://[]/x", {u"ab", u"", u"[]", -1, u"/x"}},
      {"ab://user1:pass:word@server1/", {u"ab", u"user1", u"server1", -1, u"/"}},
      {"ab://u@", {u"ab", u"u", u""}},
      {"ab://@h", {u"ab", u"", u"h"}},
      {"ab://server1:/x", {u"ab", u"", u"server1", 0, u"/x"}},
      {"ab://server1:080/x", {u"ab", u"", u"server1", 80, u"/x"}},
      {"ab://server1:8a/x", {u"ab", u"", u"server1", 8, u"", u"", u"", 'a'}},
      {"ab://h:4294967297", {u"ab", u"", u"h", 1}},            // low 32 bits
      {"ab://h:2147483648", {u"ab", u"", u"h", INT32_MIN}},
      {"ab://h:99999999999999999999", {u"ab", u"", u"h", -1}},  // strtol's largest long
      {"ab://SERVER1/X", {u"ab", u"", u"server1", -1, u"/X"}},
      {"ab://%41B/", {u"ab", u"", u"Ab", -1, u"/"}},
      {"ab://server1/a b", {u"ab", u"", u"server1", -1, u"/a b"}},
      {"ab:\xc3\xa9/\xc3\xa9", {u"ab", u"", u"", -1, u"\u00e9/\u00e9"}},
      {"\xc3\xa9\xc3\xa9:x", {u"\u00e9\u00e9", u"", u"", -1, u"x"}},
      {"ab:x#a#b", {u"ab", u"", u"", -1, u"x", u"", u"a", '#'}},
      {"ab:x?", {u"ab", u"", u"", -1, u"x"}},
      {"ab:x?a#", {u"ab", u"", u"", -1, u"x", u"a"}},
      {"ab:x[1]", {u"ab", u"", u"", -1, u"x", u"", u"", '['}},
      {"ab:[", {u"ab", u"", u"", -1, u"", u"", u"", '['}},
      {"ab:x\x7f", {u"ab", u"", u"", -1, u"x", u"", u"", 0x7f}},
      {"ab:!$&'()*+,;=|:@-._~ 0", {u"ab", u"", u"", -1, u"!$&'()*+,;=|:@-._~ 0"}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Scan(c.text), c.expected);
    EXPECT_EQ(ScanInPlace(c.text), c.expected);
  }
}

TEST(URIParser, RaisesScannerErrors) {
  // "a:x" fails for its one-letter scheme, since "a1:x" is accepted, and "1b:x" for the leading
  // digit. Brackets are accepted when empty, but not with an address inside. The others have an
  // escape without two hexadecimal digits.
  for (const char* text : {"a:x", "ab://[::1]/", "ab:x%4", "ab:x%4g", "ab://%zz/", "ab://u%4@h", "1b:x"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Scan(text), antlr::ANTLRException);
    EXPECT_THROW(ScanInPlace(text), antlr::ANTLRException);
  }
}

// "%ff" is a well-formed escape, so the scanner rules accept it, but the byte 0xFF cannot occur in
// UTF-8. The failure therefore arrives as a Common::Error and not as an ANTLR exception.
TEST(URIParser, UndecodableEscapeIsTheDecodingError) {
  // ScanInPlace is overloaded, so the cast picks the overload that takes only a text and gives
  // both entries the same pointer type.
  for (const auto& scan : {Scan, static_cast<Components (*)(const std::string&)>(ScanInPlace)}) {
    const Common::Error e = TestSupport::ExpectThrows<Common::Error>([&] { scan("ab:/%ff"); });
    EXPECT_THAT(e, TestSupport::HasCode(0x260003u));
  }
}

TEST(URIParser, LookaheadTestsTakeTheAlternativesTheTriesTook) {
  const ScanCase cases[] = {
      {"ab://u:p%4@h", {u"ab", u"", u"u", 0, u"", u"", u"", 'p'}},  // no user part: the password fails
      {"ab://u%41@h", {u"ab", u"uA", u"h"}},
      {"ab://1.2.3.4@h/", {u"ab", u"1.2.3.4", u"h", -1, u"/"}},
      {"ab://a:b:c@h", {u"ab", u"a", u"h"}},
      {"ab://a@b@c", {u"ab", u"a", u"b", -1, u"", u"", u"", '@'}},
      {"ab://u@1.2.3.4:8", {u"ab", u"u", u"1.2.3.4", 8}},
      {"ab://12.34.56.78:9/x", {u"ab", u"", u"12.34.56.78", 9, u"/x"}},
      {"ab://1.2.3.4.5/", {u"ab", u"", u"1.2.3.4", -1, u"", u"", u"", '.'}},
      {"ab://1.2.3.25x/", {u"ab", u"", u"1.2.3.25", -1, u"", u"", u"", 'x'}},
      {"ab://1.2.3.x/", {u"ab", u"", u"1.2.3.x", -1, u"/"}},
      {"ab:/\\", {u"ab"}},
      {"ab:/", {u"ab", u"", u"", -1, u"/"}},
      {"ab:/x//y", {u"ab", u"", u"", -1, u"/x//y"}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Scan(c.text), c.expected);
    EXPECT_EQ(ScanInPlace(c.text), c.expected);
  }
}

// The messages, and where the scanner stood, read in place as from a stream.
TEST(URIParser, ScannerErrorsKeepTheirTexts) {
  struct ErrorCase {
    std::string text;
    std::string message;
    std::string located;
  };
  const ErrorCase cases[] = {
      {"ab://%zz/", "unexpected char: '%'", "line 1:6: unexpected char: '%'"},
      {"ab://h%4", "unexpected char: 'h'", "line 1:6: unexpected char: 'h'"},
      {"ab://[::1]/", "expecting '']'', found '':''", "line 1:7: expecting '']'', found '':''"},
      {"1b:x", "unexpected char: '1'", "line 1:1: unexpected char: '1'"},
      {"ab:/a b/c%zz", "unexpected char: 'z'", "line 1:11: unexpected char: 'z'"},
      {"ab:x//y?q=1/2%4", "unexpected char: EOF", "line 1:16: unexpected char: EOF"},
      {"ab://h:21/x#f?g%2", "unexpected char: EOF", "line 1:18: unexpected char: EOF"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    for (const auto& scan : {Scan, static_cast<Components (*)(const std::string&)>(ScanInPlace)}) {
      try {
        scan(c.text);
        ADD_FAILURE() << "no exception";
      } catch (const antlr::ANTLRException& e) {
        EXPECT_EQ(e.getMessage(), c.message);
        EXPECT_EQ(e.toString(), c.located);
      }
    }
  }
}

TEST(URIParser, ReadsInPlaceAndStartsOverAfterAFailure) {
  UriLexerInput input;
  URIParser lexer(input);
  lexer.UseInput(input);
  // Scheme and host come out in lower case, the user keeps its capital, the password is dropped
  // and "%2f" is decoded to a slash.
  const Components good = {u"ab", u"U1", u"server1", 21, u"/d/ir", u"q=1", u"f"};
  EXPECT_EQ(ScanInPlace(lexer, input, "Ab://U1:pw@Server1:21/d%2fir?q=1#f"), good);
  // Each failure leaves the lexer in the middle of a run.
  for (const char* bad : {"ab://u%4@h", "ab://[::1]/", "ab:/%ff", "1b:x", "ab://h%4"}) {
    SCOPED_TRACE(bad);
    // Accepts any type because the list mixes scanner errors with the decoding error of "%ff".
    EXPECT_ANY_THROW(ScanInPlace(lexer, input, bad));
    EXPECT_EQ(ScanInPlace(lexer, input, "Ab://U1:pw@Server1:21/d%2fir?q=1#f"), good);
    // The shorter text follows a full one, so a user, port or query left over from the previous
    // run would show up here.
    EXPECT_EQ(ScanInPlace(lexer, input, "ab:x#a#b"), (Components{u"ab", u"", u"", -1, u"x", u"", u"a", '#'}));
  }
}

// Exposes the address rule, which otherwise runs only inside a try.
class AddressScanner : public URIParser {
 public:
  using URIParser::URIParser;
  using URIParser::mIPV4ADDRESS;
};

TEST(URIParser, OctetCheckIsAValidatingPredicate) {
  // Each text breaks a different octet with three digits above 255, so the message tells which of
  // the four checks refused it. The expected messages are the predicates' own texts, including the
  // spaces around them.
  const std::pair<std::string, std::string> cases[] = {
      {"256.1.1.1", " IsIPV4Octet(octet1->getText()) "},
      {"1.300.1.1", " IsIPV4Octet(octet2->getText()) "},
      {"1.1.999.1", " IsIPV4Octet(octet3->getText()) "},
      {"1.1.1.456", " IsIPV4Octet(octet4->getText()) "},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    AddressScanner scanner(in);
    try {
      scanner.mIPV4ADDRESS(false);
      ADD_FAILURE() << "no exception";
    } catch (const antlr::SemanticException& e) {
      EXPECT_EQ(e.getMessage(), message);
    }
  }
}

TEST(URIParser, TokenTypesAndTokenStream) {
  // Pins the numeric values, so that a grammar change that renumbers the tokens is noticed.
  EXPECT_EQ(URIParserTokenTypes::URI, 4);
  EXPECT_EQ(URIParserTokenTypes::AMPERSAND, 8);
  EXPECT_EQ(URIParserTokenTypes::FRAGMENT, 22);
  EXPECT_EQ(URIParserTokenTypes::SPACE, 48);
  EXPECT_EQ(URIParserTokenTypes::PCT_ENCODED, 58);
  EXPECT_EQ(URIParserTokenTypes::HOST, 63);
  std::istringstream in("Ab://h/%2fx");
  URIParser lexer(in);
  lexer.Reset();
  antlr::RefToken token = lexer.nextToken();
  EXPECT_EQ(token->getType(), URIParserTokenTypes::URI);
  EXPECT_EQ(token->getText(), "ab:/%2Fx");  // slashes and authority left out, escapes in upper case
  EXPECT_EQ(lexer.nextToken()->getType(), antlr::Token::EOF_TYPE);
  std::istringstream bad("1x:y");
  URIParser other(bad);
  // nextToken() wraps the scanner's error in a token stream exception, unlike a direct call of the
  // rule.
  EXPECT_THROW(other.nextToken(), antlr::TokenStreamRecognitionException);
}

}  // namespace
