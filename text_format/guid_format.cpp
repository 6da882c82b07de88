// GUIDs as their upper-case text form.
#include "text_format/guid_format.h"

#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

class GuidFormatImpl final : public GuidFormat {
 public:
  Common::String Format(const Common::Guid& guid) override { return Detail::WidenBytes(guid.ToString().c_str()); }
};

}  // namespace

std::unique_ptr<GuidFormat> CreateGuidFormat() { return std::make_unique<GuidFormatImpl>(); }

}  // namespace TextFormat
