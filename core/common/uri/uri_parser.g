// Scanner of URI texts: takes a text in URI form apart into scheme, user, host, port, path,
// query and fragment, each percent-decoded. The build turns this grammar into C++.
header "post_include_hpp" {
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/string.h"
#include "core/common/uri/lexer_input.h"
#include "core/common/uri/utils.h"
}

header "post_include_cpp" {
#include <cstdlib>
}

options {
  language = "Cpp";
}

class URIParser extends Lexer;
options {
  k = 1;
  charVocabulary = '\u0000'..'\uFFFF';
  testLiterals = false;
  caseSensitive = true;
  caseSensitiveLiterals = true;
  defaultErrorHandler = false;
}

{
public:
  // The components of the last run of URI; Reset gives the empty texts and port -1.
  Common::String scheme;
  Common::String user;
  Common::String host;
  int32_t port = -1;
  Common::String path;
  Common::String query;
  Common::String fragment;

  ~URIParser() {}

  void Reset() {
    scheme.clear();
    user.clear();
    host.clear();
    port = -1;
    path.clear();
    query.clear();
    fragment.clear();
  }

  // Reads `input` directly, without the runtime's buffer calls; the input outlives the lexer.
  void UseInput(UriLexerInput& input) { input_ = &input; }

  // Ready for a new run of URI over the input from its current place: no text, no components,
  // line and column 1. Leaves the lexer as a new one would be after a run that threw.
  void Restart() {
    Reset();
    text.clear();
    inputState->guessing = 0;
    inputState->line = 1;
    inputState->column = 1;
    inputState->tokenStartLine = 1;
    inputState->tokenStartColumn = 1;
  }

  // Gives back the text buffer when a long run grew it past `keep` bytes.
  void TrimText(size_t keep) {
    if (text.capacity() > keep) ANTLR_USE_NAMESPACE(std)string().swap(text);
  }

  // The runtime's calls for one character, bound here so that they inline over UriLexerInput;
  // over any other input they are the runtime's own.
  [[gnu::always_inline]] int LA(unsigned int i) final { return input_ != nullptr ? input_->At(i) : StreamLA(i); }
  [[gnu::always_inline]] void consume() final {
    if (input_ == nullptr) {
      StreamConsume();
      return;
    }
    if (inputState->guessing == 0) {
      text.push_back(static_cast<char>(input_->At(1)));
      ++inputState->column;
    }
    input_->Advance();
  }
  using ANTLR_USE_NAMESPACE(antlr)CharScanner::match;
  [[gnu::always_inline]] void match(int c) final {
    const int next = LA(1);
    if (next != c) ThrowMismatch(next, c);
    consume();
  }
  [[gnu::always_inline]] void matchRange(int low, int high) final {
    const int next = LA(1);
    if (next < low || next > high) ThrowMismatch(next, low, high);
    consume();
  }

private:
  UriLexerInput* input_ = nullptr;

  [[gnu::noinline]] int StreamLA(unsigned int i) { return ANTLR_USE_NAMESPACE(antlr)CharScanner::LA(i); }
  [[gnu::noinline]] void StreamConsume() { ANTLR_USE_NAMESPACE(antlr)CharScanner::consume(); }
  // The runtime's mismatch errors, as its match and matchRange throw them.
  [[noreturn, gnu::noinline, gnu::cold]] void ThrowMismatch(int next, int expected) {
    throw ANTLR_USE_NAMESPACE(antlr)MismatchedCharException(next, expected, false, this);
  }
  [[noreturn, gnu::noinline, gnu::cold]] void ThrowMismatch(int next, int low, int high) {
    throw ANTLR_USE_NAMESPACE(antlr)MismatchedCharException(next, low, high, false, this);
  }

  // Percent escapes to bytes, then UTF-8 to text, of the text matched from `begin`; throws
  // Common::Error 0x260003 or 0x260006.
  Common::String Decode(size_t begin) const {
    return UriUtils::DecodeToText(std::string_view(text).substr(begin));
  }

  // Replaces the text matched since `begin` by its ASCII upper or lower case.
  void RecaseText(size_t begin, bool upper) {
    for (size_t i = begin; i < text.length(); ++i) {
      char& c = text[i];
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }

  static bool IsIPV4Octet(const std::string& digits) {
    return std::strtol(digits.c_str(), nullptr, 10) < 256;
  }

  // The digits matched from `begin` as strtol reads them (none give 0); a value past 32 bits
  // keeps its low 32 bits.
  int32_t ReadPort(size_t begin) const {
    const long value = std::strtol(text.c_str() + begin, nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(value)));
  }

  static bool IsDigit(int c) { return c >= '0' && c <= '9'; }
  static bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
  static bool IsSlash(int c) { return c == '/' || c == '\\'; }

  // A character of UNRESERVED or SUB_DELIMS.
  static bool IsNameChar(int c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || (c >= 0x80 && c <= 0xFFFF)) return true;
    switch (c) {
      case '-': case '.': case ' ': case '_': case '~':
      case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';':
      case '=': case '|':
        return true;
      default:
        return false;
    }
  }

  // The place after the run of REG_NAME (with ':' too when `colon`) that starts at lookahead
  // `at`, or 0 where the run would throw: a '%' without two hexadecimal digits.
  unsigned int NameRunEnd(unsigned int at, bool colon) {
    for (;;) {
      const int c = LA(at);
      if (c == '%') {
        if (!IsHexDigit(LA(at + 1)) || !IsHexDigit(LA(at + 2))) return 0;
        at += 3;
      } else if (IsNameChar(c) || (colon && c == ':')) {
        ++at;
      } else {
        return at;
      }
    }
  }

  // The lookahead tests of the alternatives below: each is true exactly where matching the
  // alternative's start (up to the '@' of the user part) succeeds, without trying it.
  bool UserInfoAhead() {
    unsigned int at = NameRunEnd(1, false);
    if (at == 0) return false;
    if (LA(at) == ':') {
      at = NameRunEnd(at + 1, true);
      if (at == 0) return false;
    }
    return LA(at) == '@';
  }
  // Four dotted octets, each the longest run of at most three digits and below 256.
  bool AddressAhead() {
    unsigned int at = 1;
    for (int octet = 0; octet < 4; ++octet) {
      if (octet > 0) {
        if (LA(at) != '.') return false;
        ++at;
      }
      int value = 0;
      int digits = 0;
      while (digits < 3 && IsDigit(LA(at))) {
        value = value * 10 + (LA(at) - '0');
        ++digits;
        ++at;
      }
      if (digits == 0 || value >= 256) return false;
    }
    return true;
  }
  bool RegNameAhead() { return NameRunEnd(1, false) != 0; }
}

// Token types follow the order of the rules below, from 4 on.

// Each component is decoded from the text its rule matched, which starts at `at`.
URI
{ size_t at = 0; }
  : SCHEME { scheme = Decode(_begin); }
    COLON { at = text.length(); }
    HIER_PART { path = Decode(at); }
    ( QUESTION { at = text.length(); } QUERY { query = Decode(at); } )?
    ( HASH { at = text.length(); } FRAGMENT { fragment = Decode(at); } )?
  ;

protected LETTER : ALPHA | NON_ASCII ;
protected NON_ASCII : '\u0080'..'\uFFFF' ;
protected ALPHA : 'A'..'Z' | 'a'..'z' ;
protected AMPERSAND : '&' ;
protected EQUALS : '=' ;
protected ASTERISK : '*' ;
protected AT : '@' ;
protected RBRACKET : ']' ;
protected LBRACKET : '[' ;
protected COLON : ':' ;
protected COMMA : ',' ;
protected TWO_DIGITS : DIGIT DIGIT ;
protected THREE_DIGITS : DIGIT DIGIT DIGIT ;
protected DIGIT : '0'..'9' ;
protected DOLLAR : '$' ;
protected DOT : '.' ;
protected EXCLAMATION : '!' ;
protected FRAGMENT : ( QUESTION | SLASH | PCHAR )* ;
protected HEXDIG : DIGIT | 'A'..'F' | 'a'..'f' ;
protected IP_LITERAL : LBRACKET RBRACKET ;
protected MINUS : '-' ;
protected HASH : '#' ;
protected RPAREN : ')' ;
protected LPAREN : '(' ;
protected PATH_ABEMPTY : ( SLASH SEGMENT )* ;
protected PATH_ABSOLUTE : SLASH ( SEGMENT_NZ ( SLASH SEGMENT )* )? ;
protected PATH_EMPTY : ;
protected PATH_ROOTLESS : SEGMENT_NZ ( SLASH SEGMENT )* ;
protected PCHAR : SUB_DELIMS | COLON | PCT_ENCODED | AT | UNRESERVED ;
protected PERCENT : '%' ;
protected PLUS : '+' ;
protected NUMBER : ( DIGIT )* ;
protected QUERY : ( QUESTION | SLASH | PCHAR )* ;
protected QUESTION : '?' ;
protected REG_NAME : ( UNRESERVED | PCT_ENCODED | SUB_DELIMS )* ;
protected SEGMENT : ( PCHAR )* ;
protected SEGMENT_NZ : ( PCHAR )+ ;
protected SEMICOLON : ';' ;
protected APOSTROPHE : '\'' ;
protected FORWARD_SLASH : '/' ;
protected BACKSLASH : '\\' ;
protected SLASH : FORWARD_SLASH | BACKSLASH ;
protected PIPE : '|' ;
protected SPACE : ' ' ;
protected SUB_DELIMS
  : EXCLAMATION | DOLLAR | AMPERSAND | APOSTROPHE | LPAREN | RPAREN | ASTERISK | PLUS | COMMA
  | SEMICOLON | EQUALS | PIPE
  ;
protected TILDE : '~' ;
protected UNDERSCORE : '_' ;
protected UNRESERVED : MINUS | DOT | SPACE | DIGIT | UNDERSCORE | TILDE | LETTER ;
protected USER : ( UNRESERVED | PCT_ENCODED | SUB_DELIMS )* ;
protected PASSWORD : ( UNRESERVED | PCT_ENCODED | SUB_DELIMS | COLON )* ;

protected AUTHORITY
  : { UserInfoAhead() }? USERINFO AT HOSTPORT
  | HOSTPORT
  ;

// The password is matched and dropped.
protected USERINFO
  : USER { user = Decode(_begin); }
    ( COLON PASSWORD | )
  ;

protected HOSTPORT
{ size_t at = 0; }
  : HOST { RecaseText(_begin, false); host = Decode(_begin); }
    ( COLON { at = text.length(); } NUMBER { port = ReadPort(at); } )?
  ;

// Leaves its escape in upper case in the text of the enclosing rule.
protected PCT_ENCODED : PERCENT HEXDIG HEXDIG { RecaseText(_begin, true); } ;

// The text is the path alone: slashes and authority are left out of it.
protected HIER_PART
  : { IsSlash(LA(1)) && IsSlash(LA(2)) }? SLASH! SLASH! AUTHORITY! PATH_ABEMPTY
  | PATH_ABSOLUTE
  | PATH_ROOTLESS
  | PATH_EMPTY
  ;

protected SCHEME
  : LETTER ( LETTER | DIGIT | PLUS | MINUS | DOT | UNDERSCORE )+ { RecaseText(_begin, false); }
  ;

protected IPV4ADDRESS
  : octet1:DEC_OCTET { IsIPV4Octet(octet1->getText()) }?
    DOT octet2:DEC_OCTET { IsIPV4Octet(octet2->getText()) }?
    DOT octet3:DEC_OCTET { IsIPV4Octet(octet3->getText()) }?
    DOT octet4:DEC_OCTET { IsIPV4Octet(octet4->getText()) }?
  ;

// The longest of at most three digits.
protected DEC_OCTET
  : { IsDigit(LA(2)) && IsDigit(LA(3)) }? THREE_DIGITS
  | { IsDigit(LA(2)) }? TWO_DIGITS
  | DIGIT
  ;

protected HOST
  : { AddressAhead() }? IPV4ADDRESS
  | IP_LITERAL
  | { RegNameAhead() }? REG_NAME
  ;
