// A unit walker that writes down every event it receives as a short text, for tests that
// check event sequences.
#pragma once
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit_walker.h"
#include "enterprise/common/strings/utf8.h"

namespace LyxTest {

// Events as "BeginUnit", "End", "Property(name)", "Trait(name)", "Nil", "DWord(5)",
// "String(abc)", "Blob(2 bytes)", "Error(0x1234)", "Array", "Composite", ...
class RecordingWalker final : public Lyx::Util::UnitWalker {
 public:
  // Every event is appended in the order of the calls and none is ever removed, so a walker used
  // for a second walk continues the first list. Use a new one for each sequence.
  void BeginUnit() override { events.push_back("BeginUnit"); }
  // The text does not say what is being closed; only its place in the sequence shows that.
  void End() override { events.push_back("End"); }
  void Property(const Lyx::StaticName& name) override {
    events.push_back("Property(" + std::string(name.GetView()) + ")");
  }
  void Trait(const Lyx::StaticName& name) override { events.push_back("Trait(" + std::string(name.GetView()) + ")"); }
  void Nil() override { events.push_back("Nil"); }
  void Bool(bool v) override { events.push_back(std::string("Bool(") + (v ? "true" : "false") + ")"); }
  // Integers of every width go through Number, where std::to_string promotes the narrow ones, so
  // the byte 65 reads "Byte(65)" and not as a letter.
  void Byte(unsigned char v) override { Number("Byte", v); }
  void SByte(signed char v) override { Number("SByte", v); }
  void Word(unsigned short v) override { Number("Word", v); }
  void SWord(short v) override { Number("SWord", v); }
  void DWord(unsigned int v) override { Number("DWord", v); }
  void SDWord(int v) override { Number("SDWord", v); }
  void QWord(unsigned long long v) override { Number("QWord", v); }
  void SQWord(long long v) override { Number("SQWord", v); }
  // std::to_string writes six decimals: 0.5 becomes "Double(0.500000)", and values that differ
  // only further right look the same.
  void Double(double v) override { events.push_back("Double(" + std::to_string(v) + ")"); }
  // Records the size alone, so blobs of equal length with different bytes give equal events.
  void Blob(const Lyx::ByteArray& v) override { events.push_back("Blob(" + std::to_string(v.size()) + " bytes)"); }
  void Guid(const Common::Guid& v) override { events.push_back("Guid(" + v.ToString() + ")"); }
  void String(const Common::String& v) override { events.push_back("String(" + ConvertToUtf8(v) + ")"); }
  // The code is written in decimal, so 0x1234 appears as "Error(4660)".
  void Error(const Common::Error& v) override { events.push_back("Error(" + std::to_string(v.GetCode()) + ")"); }
  // The container argument is ignored; items show up only if the walk reports them as events of
  // their own.
  void Array(const Lyx::View::ArrayValue&) override { events.push_back("Array"); }
  void Composite(const Lyx::View::CompositeValue&) override { events.push_back("Composite"); }

  std::vector<std::string> events;

 private:
  template <typename T>
  void Number(const char* kind, T v) {
    events.push_back(std::string(kind) + "(" + std::to_string(v) + ")");
  }
};

}  // namespace LyxTest
