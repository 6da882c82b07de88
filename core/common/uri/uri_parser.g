// Scanner of URI texts: takes a text in URI form apart into scheme, user, host, port, path,
// query and fragment, each percent-decoded. The build turns this grammar into C++.
header "post_include_hpp" {
#include <cstddef>
#include <cstdint>
#include <limits>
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

  // Reads `input` directly, without the runtime's buffer calls and without the text buffer:
  // each component is decoded from the input in place, and the rules take runs of plain bytes
  // at once. The input outlives the lexer.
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
      if (keep_text_) text.push_back(static_cast<char>(input_->At(1)));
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
  // Over the input read in place: whether consumed bytes go to the text buffer (for the
  // octets' tokens of an address).
  bool keep_text_ = false;
  // Where the path's text begins.
  size_t path_from_ = 0;

  // Keeps the text buffer for the rule it is made in.
  class TextKept {
   public:
    explicit TextKept(URIParser& lexer) : lexer_(lexer), before_(lexer.keep_text_) { lexer_.keep_text_ = true; }
    ~TextKept() { lexer_.keep_text_ = before_; }
    TextKept(const TextKept&) = delete;
    TextKept& operator=(const TextKept&) = delete;

   private:
    URIParser& lexer_;
    const bool before_;
  };

  // The place a component's text starts: in the input read in place, or in the text buffer.
  size_t Here() const { return input_ != nullptr ? input_->Offset() : text.length(); }

  // Over the input read in place, consumes at once the longest run of bytes of `groups` (and,
  // with `escapes`, of '%' with two hexadecimal digits) that the rule's loop would match one by
  // one; a '%' without its digits is left to the loop, which throws as it always has. Over
  // any other input the loop does it all.
  void ConsumeRun(uint8_t groups, bool escapes) {
    if (input_ == nullptr) return;
    const size_t count = input_->RunLength(groups, escapes);
    if (count == 0) return;
    if (inputState->guessing == 0) {
      if (keep_text_) text.append(input_->Ahead(count));
      inputState->column += static_cast<int>(count);
    }
    input_->Skip(count);
  }

  [[gnu::noinline]] int StreamLA(unsigned int i) { return ANTLR_USE_NAMESPACE(antlr)CharScanner::LA(i); }
  [[gnu::noinline]] void StreamConsume() { ANTLR_USE_NAMESPACE(antlr)CharScanner::consume(); }
  // The runtime's mismatch errors, as its match and matchRange throw them.
  [[noreturn, gnu::noinline, gnu::cold]] void ThrowMismatch(int next, int expected) {
    throw ANTLR_USE_NAMESPACE(antlr)MismatchedCharException(next, expected, false, this);
  }
  [[noreturn, gnu::noinline, gnu::cold]] void ThrowMismatch(int next, int low, int high) {
    throw ANTLR_USE_NAMESPACE(antlr)MismatchedCharException(next, low, high, false, this);
  }

  // Percent escapes to bytes, then UTF-8 to text, of what was matched from `begin` (Here);
  // throws Common::Error 0x260003 or 0x260006. Read in place, the input was not recased:
  // `lower` lower-cases its ASCII letters outside escapes first, as RecaseText does the text.
  Common::String Decode(size_t begin, bool lower = false) const {
    if (input_ != nullptr) return UriUtils::DecodeToText(input_->Since(begin), lower);
    return UriUtils::DecodeToText(std::string_view(text).substr(begin));
  }

  // Replaces the text matched since `begin` by its ASCII upper or lower case; nothing over the
  // input read in place, which has no text.
  void RecaseText(size_t begin, bool upper) {
    if (input_ != nullptr) return;
    for (size_t i = begin; i < text.length(); ++i) {
      char& c = text[i];
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }

  static bool IsIPV4Octet(const std::string& digits) {
    return std::strtol(digits.c_str(), nullptr, 10) < 256;
  }

  // The digits matched from `begin` (Here) as strtol reads them (none give 0, too many the
  // largest long); a value past 32 bits keeps its low 32 bits.
  int32_t ReadPort(size_t begin) const {
    long value = 0;
    if (input_ == nullptr) {
      value = std::strtol(text.c_str() + begin, nullptr, 10);
    } else {
      constexpr long kLargest = std::numeric_limits<long>::max();
      for (const char c : input_->Since(begin)) {
        const int digit = c - '0';
        if (value > (kLargest - digit) / 10) {
          value = kLargest;
          break;
        }
        value = value * 10 + digit;
      }
    }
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
    if (input_ != nullptr) {
      // Lookahead `at` is the byte `at` - 1 places after the next one.
      const uint8_t groups = colon ? UriByteGroups::kPassword : UriByteGroups::kName;
      const size_t run = input_->RunLengthFrom(input_->Offset() + at - 1, groups, true);
      const auto end = static_cast<unsigned int>(at + run);
      // A run stops at a '%' only where its digits are missing.
      return input_->At(end) == '%' ? 0 : end;
    }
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

// The loops over plain bytes start with ConsumeRun, which takes at once, over the input read
// in place, what the loop would match one byte at a time; what is left to the loop is what it
// throws at, or what ends it.

// Each component is decoded from the text its rule matched, which starts at `at`.
URI
{ size_t at = 0; const size_t from = Here(); }
  : SCHEME { scheme = Decode(from, true); }
    COLON { path_from_ = Here(); }
    HIER_PART { path = Decode(path_from_); }
    ( QUESTION { at = Here(); } QUERY { query = Decode(at); } )?
    ( HASH { at = Here(); } FRAGMENT { fragment = Decode(at); } )?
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
protected FRAGMENT : { ConsumeRun(UriByteGroups::kQuery, true); } ( QUESTION | SLASH | PCHAR )* ;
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
protected NUMBER : { ConsumeRun(UriByteGroups::kDigit, false); } ( DIGIT )* ;
protected QUERY : { ConsumeRun(UriByteGroups::kQuery, true); } ( QUESTION | SLASH | PCHAR )* ;
protected QUESTION : '?' ;
protected REG_NAME : { ConsumeRun(UriByteGroups::kName, true); } ( UNRESERVED | PCT_ENCODED | SUB_DELIMS )* ;
protected SEGMENT : { ConsumeRun(UriByteGroups::kPath, true); } ( PCHAR )* ;
protected SEGMENT_NZ : ( PCHAR { ConsumeRun(UriByteGroups::kPath, true); } )+ ;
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
protected USER : { ConsumeRun(UriByteGroups::kName, true); } ( UNRESERVED | PCT_ENCODED | SUB_DELIMS )* ;
protected PASSWORD
  : { ConsumeRun(UriByteGroups::kPassword, true); } ( UNRESERVED | PCT_ENCODED | SUB_DELIMS | COLON )*
  ;

protected AUTHORITY
  : { UserInfoAhead() }? USERINFO AT HOSTPORT
  | HOSTPORT
  ;

// The password is matched and dropped.
protected USERINFO
{ const size_t from = Here(); }
  : USER { user = Decode(from); }
    ( COLON PASSWORD | )
  ;

protected HOSTPORT
{ size_t at = 0; const size_t from = Here(); }
  : HOST { RecaseText(from, false); host = Decode(from, true); }
    ( COLON { at = Here(); } NUMBER { port = ReadPort(at); } )?
  ;

// Leaves its escape in upper case in the text of the enclosing rule.
protected PCT_ENCODED : PERCENT HEXDIG HEXDIG { RecaseText(_begin, true); } ;

// The text is the path alone: slashes and authority are left out of it.
protected HIER_PART
  : { IsSlash(LA(1)) && IsSlash(LA(2)) }? SLASH! SLASH! AUTHORITY! { path_from_ = Here(); } PATH_ABEMPTY
  | PATH_ABSOLUTE
  | PATH_ROOTLESS
  | PATH_EMPTY
  ;

protected SCHEME
{ const size_t from = Here(); }
  : LETTER ( ( LETTER | DIGIT | PLUS | MINUS | DOT | UNDERSCORE ) { ConsumeRun(UriByteGroups::kScheme, false); } )+
    { RecaseText(from, false); }
  ;

// Its octets' tokens carry their texts, also over the input read in place.
protected IPV4ADDRESS
{ const TextKept kept(*this); }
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
