// Default texts of the seven argument kinds.
#include "text_format/simple_subformat.h"

namespace TextFormat {
namespace {

// Appends an argument's default text, chosen by its kind alone. Formatters are made when a kind
// first needs one and then stay in the members, so formatting only texts makes none.
constexpr int32_t kShortStyle = 0;
constexpr int32_t kDateAndTime = 2;

// Takes the member by reference, so the formatter made by the first number serves the later ones,
// whatever their kind.
NumberFormat& Numbers(std::unique_ptr<NumberFormat>& numbers) {
  if (!numbers) numbers = CreateNumberFormat();
  return *numbers;
}

}  // namespace

void SimpleSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields&) {
  switch (argument.Kind()) {
    case ArgumentKind::kDouble:
      output.append(Numbers(numbers_).Format(argument.GetDouble()));
      return;
    case ArgumentKind::kSigned:
      output.append(Numbers(numbers_).Format(argument.GetSigned()));
      return;
    case ArgumentKind::kUnsigned:
      output.append(Numbers(numbers_).Format(argument.GetUnsigned()));
      return;
    case ArgumentKind::kText:
      output.append(argument.GetText());
      return;
    case ArgumentKind::kDateTime: {
      if (!times_) times_ = Common::CreateTimeFormat(kShortStyle, kDateAndTime);
      // The time format gets a string of its own, so the text already in `output` is never handed
      // to it.
      Common::String text;
      times_->Format(argument.GetDateTime(), text);
      output.append(text);
      return;
    }
    case ArgumentKind::kError:
      if (!errors_) errors_ = CreateErrorFormat();
      output.append(errors_->Format(argument.GetError()));
      return;
    case ArgumentKind::kGuid:
      if (!guids_) guids_ = CreateGuidFormat();
      output.append(guids_->Format(argument.GetGuid()));
      return;
  }
}

}  // namespace TextFormat
