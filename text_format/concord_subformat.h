// The "concord" subformat: the plural form of a word that agrees with a number.
//
//   {0,concord,0#file|1#files}            two forms: "file" for 1, "files" otherwise
//   {0,concord,0#plik|1#pliki|2#plikow}   three forms: 1, 21; 2-4, 22; 0, 5-20, 25, 111
#pragma once
#include <cstdint>

#include "core/common/string.h"
#include "text_format/choice_subformat.h"

namespace TextFormat {

// The style reads as a choice style, but a case matches when its limit, an unsigned decimal
// number, equals the plural form number of the argument; operators only end the limit. The
// form comes from the current language's plural rule: rule 0 has three forms (see above;
// a number that is not a whole 32-bit number takes form 1), any other rule two (form 0 for
// exactly 1). Texts and other kinds are reported and take form 0.
//
// Each case that does not match becomes the remembered text, whole, which is written when no
// case gives text; it is kept between calls.
class ConcordSubformat final : public ChoiceSubformat {
 public:
  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;
  void ApplyCase(Common::String& output, const Argument& argument, const ChoiceCase& choice) override;

  // The form the last Format call computed.
  uint32_t FormNumber() const { return form_; }

 private:
  uint32_t form_ = 0;
  Common::String remembered_;
};

namespace Detail {

// The plural form of `argument` under plural rule `rule`; kinds 3 to 6 are reported and give 0.
uint32_t PluralForm(int rule, const Argument& argument);

}  // namespace Detail
}  // namespace TextFormat
