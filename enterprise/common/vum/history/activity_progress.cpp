// The class-id texts of the activity history's progress records.
#include "enterprise/common/vum/history/progress_class_ids.h"

namespace Vum::History::Plain {

const Common::String& ActivityProgress::ClassId() {
  static const Common::String text = u"Vum::History::Plain::ActivityProgress";
  return text;
}

const Common::String& InfiniteProgress::ClassId() {
  static const Common::String text = u"Vum::History::Plain::InfiniteProgress";
  return text;
}

}  // namespace Vum::History::Plain
