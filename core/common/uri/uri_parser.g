// Scanner of URI texts: takes a text in URI form apart into scheme, user, host, port, path,
// query and fragment, each percent-decoded. The build turns this grammar into C++.
header "post_include_hpp" {
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/string.h"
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

  // A try keeps the text it matches, so checks inside it see their digits; the text is cut
  // back when the try rewinds.
  void consume() {
    if (inputState->guessing > 0) append(static_cast<char>(LA(1)));
    ANTLR_USE_NAMESPACE(antlr)CharScanner::consume();
  }
  unsigned int mark() {
    text_marks_.push_back(text.length());
    return ANTLR_USE_NAMESPACE(antlr)CharScanner::mark();
  }
  void rewind(unsigned int position) {
    if (!text_marks_.empty()) {
      text.erase(text_marks_.back());
      text_marks_.pop_back();
    }
    ANTLR_USE_NAMESPACE(antlr)CharScanner::rewind(position);
  }

private:
  std::vector<std::string::size_type> text_marks_;

  // Percent escapes to bytes, then UTF-8 to text; throws Common::Error 0x260003 or 0x260006.
  static Common::String Decode(const std::string& bytes) {
    return UriUtils::ToString(UriUtils::DecodeSymbols(bytes));
  }

  static std::string LowerAscii(std::string bytes) {
    for (char& c : bytes) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return bytes;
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

  // The digits as strtol reads them (an empty text gives 0); a value past 32 bits keeps its
  // low 32 bits.
  static int32_t ReadPort(const std::string& digits) {
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(value)));
  }
}

// Token types follow the order of the rules below, from 4 on.

URI
  : s:SCHEME { scheme = Decode(s->getText()); }
    COLON
    h:HIER_PART { path = Decode(h->getText()); }
    ( QUESTION q:QUERY { query = Decode(q->getText()); } )?
    ( HASH f:FRAGMENT { fragment = Decode(f->getText()); } )?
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
  : ( USERINFO AT ) => USERINFO AT HOSTPORT
  | HOSTPORT
  ;

// The password is matched and dropped.
protected USERINFO
  : u:USER { user = Decode(u->getText()); }
    ( COLON PASSWORD | )
  ;

protected HOSTPORT
  : h:HOST { host = Decode(LowerAscii(h->getText())); }
    ( COLON n:NUMBER { port = ReadPort(n->getText()); } )?
  ;

// Leaves its escape in upper case in the text of the enclosing rule.
protected PCT_ENCODED : PERCENT HEXDIG HEXDIG { RecaseText(_begin, true); } ;

// The text is the path alone: slashes and authority are left out of it.
protected HIER_PART
  : ( SLASH SLASH ) => SLASH! SLASH! AUTHORITY! PATH_ABEMPTY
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
  : ( THREE_DIGITS ) => THREE_DIGITS
  | ( TWO_DIGITS ) => TWO_DIGITS
  | DIGIT
  ;

protected HOST
  : ( IPV4ADDRESS ) => IPV4ADDRESS
  | IP_LITERAL
  | ( REG_NAME ) => REG_NAME
  ;
