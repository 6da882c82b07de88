// The "choice" subformat: one of several texts, picked by comparing the argument with limits.
//
//   {0,choice,0#no files|1#one file|1<{0,number} files}
#pragma once
#include "core/common/string.h"
#include "text_format/subformat.h"

namespace TextFormat {

// One case of a choice style: "1<many" has the limit "1", the operators "<" and the text "many".
struct ChoiceCase {
  Common::String limit;
  Common::String operators;
  Common::String text;
};

// The style (field 3, not trimmed) is a list of cases split by "|"; U+F800 quotes a stretch of
// a case. The first case whose text comes out non-empty is written. Operators: "#" and U+2264
// match a value equal to the limit, "<" one greater than the limit, ">" one less. A number is
// compared as it is, a text by its length in units; other kinds are reported and write nothing.
class ChoiceSubformat : public Subformat {
 public:
  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;

  // Appends `choice`'s text to `output` when one of its operators matches the argument. A
  // limit that is not a signed 64-bit number is reported and writes nothing.
  virtual void ApplyCase(Common::String& output, const Argument& argument, const ChoiceCase& choice);

  // Whether one of `operators` matches the argument against `limit`, with ApplyCase's reports.
  static bool CaseMatches(const Argument& argument, const Common::String& limit, const Common::String& operators);

 protected:
  // Reads `style` case by case through ApplyCase (the kind check included).
  void FormatCases(Common::String& output, const Argument& argument, const Common::String& style);
};

}  // namespace TextFormat
