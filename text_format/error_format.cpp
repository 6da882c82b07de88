// Error chains as text: a block per record, read through the record kinds.
#include "text_format/error_format.h"

#include <string_view>

#include "core/common/localized_text.h"
#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

// Turns a chain of error records into one string that the helpers only append to. Format walks
// from the head along the reason links and has AppendBlock write each record. AppendBlock asks the
// record's kind for the text, then adds code, parameters and location; AppendParameters splits the
// kind's name list and AppendParameter looks up each value.
constexpr std::u16string_view kIndent = u"\n    ";

// An empty value gets no quotes either, so its line ends after "name = ".
void AppendQuoted(Common::String& out, const Common::String& value) {
  if (value.empty()) return;
  out.push_back(u'"');
  out.append(value);
  out.push_back(u'"');
}

// The getters are tried in order, null meaning no value of that type; the number is the fallback
// and is written even when it is 0.
void AppendParameter(Common::String& out, const Common::ErrorRecord& record, const std::string& name) {
  if (const char16_t* wide = record.kind->GetWideParameter(&record, name.c_str())) {
    AppendQuoted(out, wide);
    return;
  }
  if (const char* ascii = record.kind->GetAsciiParameter(&record, name.c_str())) {
    AppendQuoted(out, Detail::WidenBytes(ascii));
    return;
  }
  const uint64_t number = record.kind->GetNumberParameter(&record, name.c_str());
  out.append(Detail::UInt64ToDecimal(number)).append(u" (0x").append(Detail::UInt64ToHex(number)).push_back(u')');
}

void AppendParameters(Common::String& out, const Common::ErrorRecord& record) {
  const char* names = record.kind->GetParameterNames(&record);
  if (names == nullptr || *names == 0) return;
  const std::string_view list(names);
  // For "a,b" the first pass finds the comma at 1 and moves from to 2; the second finds none,
  // writes b and returns. Blanks around names are kept.
  for (size_t from = 0;;) {
    const size_t comma = list.find(',', from);
    const std::string name(list.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    out.append(kIndent).append(Detail::WidenBytes(name.c_str())).append(u" = ");
    AppendParameter(out, record, name);
    if (comma == std::string_view::npos) return;
    out.push_back(u',');
    from = comma + 1;
  }
}

// The block of `record` (null for an empty error), without a line break before it.
void AppendBlock(Common::String& out, const Common::ErrorRecord* record) {
  if (record != nullptr) {
    // The kind fills a string of its own, so the blocks already in out stay whatever it does with
    // it.
    Common::String text;
    record->kind->GetText(text, record);
    out.append(text);
  }
  const char16_t* label = Common::LookupLocalizedText(Common::Texts::kTextFormatErrorCodeLabel);
  out.append(kIndent).append(label != nullptr ? label : u"").append(u": 0x");
  out.append(Detail::UInt32ToHex(record != nullptr ? record->code : 0));
  if (record != nullptr) AppendParameters(out, *record);
  out.append(kIndent);
  // The line number is written only when both function and file are known.
  if (record != nullptr && record->function != nullptr && record->file != nullptr) {
    out.append(Detail::WidenBytes(record->function)).append(u" : ").append(Detail::WidenBytes(record->file));
    out.push_back(u'(');
    out.append(Detail::UInt64ToDecimal(record->line)).push_back(u')');
    return;
  }
  out.append(u"Tag: 0x").append(Detail::UInt64ToHex(record != nullptr ? record->location_id : 0));
}

class ErrorFormatImpl final : public ErrorFormat {
 public:
  Common::String Format(const Common::Error& error) override {
    Common::String text;
    const Common::ErrorRecord* record = error.GetHead();
    // Written before any code is tested, so a head of code 0 still gets its block.
    AppendBlock(text, record);
    // A loop, not a call per record: chains read from bytes can be long.
    while (record != nullptr && record->reason != nullptr && record->reason->code != 0) {
      record = record->reason;
      text.push_back(u'\n');
      AppendBlock(text, record);
    }
    return text;
  }
};

}  // namespace

std::unique_ptr<ErrorFormat> CreateErrorFormat() { return std::make_unique<ErrorFormatImpl>(); }

}  // namespace TextFormat
