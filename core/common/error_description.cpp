// The description text of an error chain.
#include "core/common/error.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/common/localized_text.h"
#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

constexpr std::u16string_view kLinePrefix = u"\n| ";
constexpr std::u16string_view kRecordSeparator = u"\n|";

// The label's text in the loaded bundle; nothing without one.
void AppendLabel(String& out, uint32_t key) {
  const char16_t* text = LookupLocalizedText(key);
  if (text != nullptr) out.append(text);
}

// Each byte as one unit.
void AppendWidened(String& out, std::string_view bytes) {
  for (const char byte : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
}

void AppendNumber(String& out, const char* format, uint64_t value) {
  char digits[32];
  const int length = std::snprintf(digits, sizeof digits, format, static_cast<unsigned long long>(value));
  if (length > 0) AppendWidened(out, std::string_view(digits, static_cast<size_t>(length)));
}

void AppendHex(String& out, uint64_t value) { AppendNumber(out, "0x%llx", value); }

// `text` with a line prefix after every line feed, so its lines stay inside the record's block.
void AppendIndented(String& out, std::u16string_view text) {
  for (const char16_t unit : text) {
    if (unit == u'\n') {
      out.append(kLinePrefix);
    } else {
      out.push_back(unit);
    }
  }
}

void AppendParameter(String& out, const Error& error, std::string_view name) {
  const std::string key(name);
  out.append(kLinePrefix);
  AppendWidened(out, name);
  out.append(u": ");
  if (const char16_t* wide = error.GetWideParameter(key.c_str())) {
    AppendIndented(out, wide);
    return;
  }
  if (const char* ascii = error.GetAsciiParameter(key.c_str())) {
    AppendIndented(out, MakeU16String(ascii));
    return;
  }
  AppendHex(out, error.GetNumberParameter(key.c_str()));
}

}  // namespace

String Error::DescribeRecord(const Error& error, bool outermost) {
  String out;
  if (outermost) {
    AppendLabel(out, Texts::kErrorDescriptionError);
  } else {
    out.append(kLinePrefix);
    AppendLabel(out, Texts::kErrorDescriptionReason);
  }
  out.push_back(u' ');
  AppendHex(out, error.GetCode());
  const String text = error.GetText();
  if (!text.empty()) {
    out.append(u": ");
    AppendIndented(out, text);
  }
  const ErrorLocation location = error.GetLocation();
  out.append(kLinePrefix);
  AppendLabel(out, Texts::kErrorDescriptionLocation);
  out.append(u": ");
  AppendHex(out, location.id);
  if (location.file != nullptr) {
    out.append(kLinePrefix);
    AppendLabel(out, Texts::kErrorDescriptionFile);
    out.append(u": ");
    AppendWidened(out, location.file);
    out.push_back(u':');
    AppendNumber(out, "%llu", location.line);
  }
  if (location.function != nullptr) {
    out.append(kLinePrefix);
    AppendLabel(out, Texts::kErrorDescriptionFunction);
    out.append(u": ");
    AppendWidened(out, location.function);
  }
  const std::string_view names = error.GetParameterNames();
  size_t from = 0;
  while (from <= names.size()) {
    const size_t comma = std::min(names.find(',', from), names.size());
    if (comma > from) AppendParameter(out, error, names.substr(from, comma - from));
    from = comma + 1;
  }
  return out;
}

String Error::GetDescription(const Error& error) {
  if (error.IsSuccess()) {
    String out;
    AppendLabel(out, Texts::kErrorDescriptionSuccess);
    return out;
  }
  String out = DescribeRecord(error, true);
  // A reason with code 0 ends the description.
  for (Error reason = error.GetReason(); !reason.IsSuccess(); reason = reason.GetReason()) {
    out.append(kRecordSeparator);
    out.append(DescribeRecord(reason, false));
  }
  return out;
}

std::string Error::GetDescriptionUtf8(const Error& error) {
  const String description = GetDescription(error);
  std::string out;
  Utf16ToUtf8(out, description.data(), description.size());
  return out;
}

}  // namespace Common
