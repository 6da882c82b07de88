/*
 * Turns error values into text and codes by asking each record's kind about the record. ErrorText
 * walks from the head along the reason links and lets RecordText format each record, which in turn
 * asks Parameter for the values shown. The other functions look at the head or its direct reason
 * and no deeper.
 */
#include "platform/host/host_errors.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "platform/utf8_text.h"

namespace Host {
namespace {

using PlatformStandin::Utf8;

std::string Parameter(const Common::ErrorRecord* record, std::string_view name) {
  // The name is a slice of the comma-separated list without a terminator of its own. Without this
  // copy a lookup of "CommandID" in "CommandID,UserName" would read on through the whole list.
  const std::string key(name);
  if (const char* ascii = record->kind->GetAsciiParameter(record, key.c_str())) return ascii;
  if (const char16_t* wide = record->kind->GetWideParameter(record, key.c_str())) return Utf8(wide);
  // The number is the fallback, read when neither text lookup gave a pointer.
  return std::to_string(record->kind->GetNumberParameter(record, key.c_str()));
}

std::string RecordText(const Common::ErrorRecord* record) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08" PRIX32, record->code);
  std::string line = code;
  Common::String text;
  record->kind->GetText(text, record);
  if (!text.empty()) line += ' ' + Utf8(text.c_str());
  std::string_view names = record->kind->GetParameterNames(record) ? record->kind->GetParameterNames(record) : "";
  std::string shown;
  while (!names.empty()) {
    const size_t comma = names.find(',');
    // Without a comma, find gives npos and substr takes all that is left, so the last name needs
    // no special case.
    const std::string_view name = names.substr(0, comma);
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    if (name.empty() || name == "$module") continue;
    shown += (shown.empty() ? "" : ", ") + std::string(name) + '=' + Parameter(record, name);
  }
  if (!shown.empty()) line += " {" + shown + '}';
  return line;
}

}  // namespace

std::string ErrorText(const Common::Error& error) {
  if (error.IsSuccess()) return "success";
  std::string text;
  for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr; record = record->reason) {
    if (!text.empty()) text += " <- ";
    text += RecordText(record);
  }
  return text;
}

std::string AsciiParameter(const Common::Error& error, const char* name) {
  const Common::ErrorRecord* head = error.GetHead();
  if (head == nullptr) return std::string();
  const char* value = head->kind->GetAsciiParameter(head, name);
  return value != nullptr ? value : std::string();
}

std::string WideParameter(const Common::Error& error, const char* name) {
  const Common::ErrorRecord* head = error.GetHead();
  if (head == nullptr) return std::string();
  return Utf8(head->kind->GetWideParameter(head, name));
}

uint32_t ReasonCode(const Common::Error& error) {
  const Common::ErrorRecord* head = error.GetHead();
  return head != nullptr && head->reason != nullptr ? head->reason->code : 0;
}

}  // namespace Host
