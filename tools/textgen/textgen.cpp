// Build tool: turns the texts file into the module's localizable-literal block, its key
// constants, and the text bundles (English and a pseudo-translation) of the platform stand-in.
//
// Usage: textgen TEXTS_FILE OUTPUT_DIR
//
// A line is KEY, tab, English text, and optionally tab and "fixed": such a text is the same in
// every bundle.
//
// The literal block is: stamp word, key count word, then one word per key; a key is the byte
// offset of its word (8, 12, 16, ...). A bundle is: size word, stamp word, then at each key
// offset a word holding the distance from that offset to the key's UTF-16 text, then the texts.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parses the texts file into a list of entries and generates three C++ sources from it: the key
// header, the literal block and the bundles. List order ties them together: entry i has key 8 + 4
// * i in the header, and its word lies at that byte offset in the block and in both bundles, so
// moving a line renumbers keys. A hash of the input's bytes stamps all three. Parsing ends before
// the first write, so a bad line leaves earlier outputs untouched.
struct Entry {
  std::string key;
  std::u16string text;
  bool fixed = false;  // the same in every language
};

// Ends the process with status 1. Callers rely on it not returning: Decode, for one, would go on
// with a length of 0 after an invalid lead byte.
[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "textgen: " << what << "\n";
  std::exit(1);
}

// Keys end up in C++ names behind a "k", so just letters, digits and underscores pass, with a
// letter first. The casts to unsigned char are needed because the character functions are
// undefined for negative values.
bool IsIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Returns -1 for a character that is no hex digit, which Decode turns into an error.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the UTF-8 text of a line with its escapes into UTF-16.
std::u16string Decode(const std::string& raw, int line_no) {
  // Each pass consumes one escape or one UTF-8 sequence and advances `i` by its length in bytes.
  std::u16string out;
  for (size_t i = 0; i < raw.size();) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '\\') {
      if (i + 1 >= raw.size()) Fail("line " + std::to_string(line_no) + ": dangling backslash");
      char e = raw[i + 1];
      if (e == 'n') { out.push_back(u'\n'); i += 2; continue; }
      // A tab inside a text has to be written as this escape, since main splits the line at raw
      // tabs before decoding.
      if (e == 't') { out.push_back(u'\t'); i += 2; continue; }
      if (e == '\\') { out.push_back(u'\\'); i += 2; continue; }
      // Needs the backslash, the "u" and four digits within the text; a shorter one falls through
      // to the unknown-escape error.
      if (e == 'u' && i + 6 <= raw.size()) {
        int v = 0;
        for (size_t k = 2; k < 6; ++k) {
          int d = HexDigit(raw[i + k]);
          if (d < 0) Fail("line " + std::to_string(line_no) + ": bad \\u escape");
          v = v * 16 + d;
        }
        out.push_back(static_cast<char16_t>(v));
        i += 6;
        continue;
      }
      Fail("line " + std::to_string(line_no) + ": unknown escape");
    }
    // The lead byte gives the sequence length and the top bits of the code point; each following
    // byte adds six bits.
    uint32_t cp = 0;
    size_t len = 0;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else Fail("line " + std::to_string(line_no) + ": invalid UTF-8");
    if (i + len > raw.size()) Fail("line " + std::to_string(line_no) + ": truncated UTF-8");
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(raw[i + k]);
      if ((cc & 0xC0) != 0x80) Fail("line " + std::to_string(line_no) + ": invalid UTF-8");
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
      // 0xD83D and lower ten bits 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Pseudo-translation: vowels get accents and the text is bracketed; placeholders such as
// "{0}" and everything that is not a plain vowel stay as they are.
std::u16string Pseudo(const std::u16string& text) {
  // The brackets make a text that was cut off or put together from pieces visible: "Save" becomes
  // "[Sávé]".
  std::u16string out = u"[";
  for (char16_t c : text) {
    switch (c) {
      case u'a': out.push_back(u'\u00E1'); break;
      case u'e': out.push_back(u'\u00E9'); break;
      case u'i': out.push_back(u'\u00ED'); break;
      case u'o': out.push_back(u'\u00F3'); break;
      case u'u': out.push_back(u'\u00FA'); break;
      case u'A': out.push_back(u'\u00C1'); break;
      case u'E': out.push_back(u'\u00C9'); break;
      default: out.push_back(c); break;
    }
  }
  out.push_back(u']');
  return out;
}

// 32-bit FNV-1a: the XOR comes before the multiplication, and the product wraps modulo 2^32.
uint32_t Fnv1a32(const std::string& bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Stores the word low byte first, whatever machine runs the tool. The four bytes must already
// exist in `image`, as nothing here grows it.
void PutWord(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Lays out the head and an empty offset table first, then appends the texts and fills each slot as
// its text's position becomes known. For two entries the table ends at 16; if the first text is
// "OK", slot 8 holds 8, the text takes 6 bytes with its terminator, and slot 12 holds 22 - 12 =
// 10.
std::vector<uint8_t> BuildBundle(const std::vector<Entry>& entries, uint32_t stamp, bool pseudo) {
  const size_t table_end = 8 + 4 * entries.size();
  std::vector<uint8_t> image(table_end, 0);
  PutWord(image, 4, stamp);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t key = 8 + 4 * i;
    const std::u16string text = pseudo && !entries[i].fixed ? Pseudo(entries[i].text) : entries[i].text;
    // Must come before the text is appended, while the image's size is still the position where
    // the text starts.
    PutWord(image, key, static_cast<uint32_t>(image.size() - key));
    for (char16_t u : text) {
      image.push_back(static_cast<uint8_t>(u & 0xFF));
      image.push_back(static_cast<uint8_t>(u >> 8));
    }
    // A zero UTF-16 unit ends each text, so an empty text still takes two bytes.
    image.push_back(0);
    image.push_back(0);
  }
  while (image.size() % 4 != 0) image.push_back(0);
  // Written last, so that the size includes the texts and the padding to a multiple of four.
  PutWord(image, 0, static_cast<uint32_t>(image.size()));
  return image;
}

// Leaves a file with equal content alone, so its modification time stays and a build that goes by
// times need not recompile what depends on it.
void WriteIfChanged(const std::filesystem::path& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::stringstream old;
    old << in.rdbuf();
    if (old.str() == content) return;
  }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) Fail("cannot write " + path.string());
}

// The cast to int makes the stream print a number instead of a character, and the switch back to
// decimal keeps hex from leaking into later output. The alignment suits the 32-bit words at the
// image's head and table.
std::string ImageArray(const std::string& name, const std::vector<uint8_t>& image) {
  std::ostringstream s;
  s << "alignas(4) const unsigned char " << name << "[" << image.size() << "] = {";
  for (size_t i = 0; i < image.size(); ++i) {
    if (i % 16 == 0) s << "\n   ";
    s << " 0x" << std::hex << static_cast<int>(image[i]) << std::dec << ",";
  }
  s << "\n};\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: textgen TEXTS_FILE OUTPUT_DIR");
  // Binary mode keeps the bytes as stored, so the stamp covers line endings and comment lines too.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) Fail(std::string("cannot read ") + argv[1]);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string content = whole.str();

  std::vector<Entry> entries;
  std::istringstream lines(content);
  std::string line;
  int line_no = 0;
  while (std::getline(lines, line)) {
    ++line_no;
    // Splitting at the newline leaves the carriage return of a CRLF file, which would otherwise
    // become part of the text or spoil the "fixed" flag.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) Fail("line " + std::to_string(line_no) + ": no tab");
    std::string text = line.substr(tab + 1);
    bool fixed = false;
    const size_t flag_tab = text.find('\t');
    if (flag_tab != std::string::npos) {
      // Everything after the second tab must be exactly "fixed"; a trailing blank or a third tab
      // is an error.
      if (text.substr(flag_tab + 1) != "fixed") Fail("line " + std::to_string(line_no) + ": unknown flag");
      fixed = true;
      text.resize(flag_tab);
    }
    Entry e{line.substr(0, tab), Decode(text, line_no), fixed};
    if (!IsIdentifier(e.key)) Fail("line " + std::to_string(line_no) + ": bad key '" + e.key + "'");
    for (const Entry& other : entries) {
      // Two entries with one key would define the same constant twice in the generated header.
      if (other.key == e.key) Fail("line " + std::to_string(line_no) + ": duplicate key " + e.key);
    }
    entries.push_back(std::move(e));
  }

  const uint32_t stamp = Fnv1a32(content);
  const std::filesystem::path out_dir(argv[2]);

  std::ostringstream keys;
  keys << "// Generated from the texts file: key constants of the module's localizable texts.\n"
       << "#pragma once\n#include <cstdint>\n\nnamespace Common::Texts {\n\n"
       << "// Build stamp shared by the module's literal block and its text bundles.\n"
       << "inline constexpr uint32_t kBuildStamp = 0x" << std::hex << stamp << std::dec << "u;\n"
       << "inline constexpr uint32_t kKeyCount = " << entries.size() << "u;\n\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    // The same formula as in BuildBundle; the two must change together, or keys would point at the
    // wrong slots.
    keys << "inline constexpr uint32_t k" << entries[i].key << " = " << (8 + 4 * i) << "u;\n";
  }
  keys << "\n}  // namespace Common::Texts\n\nnamespace Common::Detail {\n"
       << "// The localizable-literal block: stamp, key count, one word per key.\n"
       << "extern const uint32_t kLocalizableLiteralBlock[" << (2 + entries.size()) << "];\n"
       << "}  // namespace Common::Detail\n";
  WriteIfChanged(out_dir / "module_texts" / "text_keys.h", keys.str());

  std::ostringstream block;
  // Including the header matters: its extern declaration gives the const array external linkage,
  // which a namespace-scope const lacks by default.
  block << "// Generated from the texts file.\n#include \"module_texts/text_keys.h\"\n\n"
        << "namespace Common::Detail {\nconst uint32_t kLocalizableLiteralBlock[" << (2 + entries.size())
        << "] = {Common::Texts::kBuildStamp, Common::Texts::kKeyCount";
  // The word at a key holds the entry's index: key 8 holds 0, key 12 holds 1.
  for (size_t i = 0; i < entries.size(); ++i) block << ", " << i;
  block << "};\n}  // namespace Common::Detail\n";
  WriteIfChanged(out_dir / "literal_block.cpp", block.str());

  std::ostringstream bundles;
  // Both images come from the same entries and stamp, so a key is valid in either one; just the
  // distances and texts differ.
  bundles << "// Generated from the texts file: the text bundles of the platform stand-in.\n"
          << "#include \"bundles.h\"\n\nnamespace PlatformStandin::Detail {\nnamespace {\n"
          << ImageArray("kEnglish", BuildBundle(entries, stamp, false))
          << ImageArray("kPseudo", BuildBundle(entries, stamp, true)) << "}  // namespace\n\n"
          << "const BundleImage kBundles[] = {{\"en\", kEnglish}, {\"qps\", kPseudo}};\n"
          << "const unsigned kBundleCount = 2;\n"
          << "const uint32_t kBundleStamp = 0x" << std::hex << stamp << std::dec << "u;\n"
          << "}  // namespace PlatformStandin::Detail\n";
  WriteIfChanged(out_dir / "bundles.cpp", bundles.str());
  return 0;
}
