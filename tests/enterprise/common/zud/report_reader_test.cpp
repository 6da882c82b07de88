// Report readers: the delegates, the wrapped reader and the single-object reader.
#include "enterprise/common/zud/report_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/zud/single_object_reader.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;

// Keeps addresses, not copies, so that a test can tell the very same unit from an equal one. The
// pointers are compared and not followed, and they mean something only while the test's units
// live.
class Recorder final : public Zud::WrappedReportReader {
 public:
  void ReadObject(const Lyx::View::Unit& object) override { seen.push_back(&object); }
  std::vector<const Lyx::View::Unit*> seen;
};

// Sends one unit down two paths of different length: outer to shared to recorder, then shared to
// recorder. Both have to end with the address of the original unit.
TEST(ReportReader, DelegatesReachTheFinalReaderWithTheSameUnit) {
  Recorder recorder;
  const std::shared_ptr<Zud::ReportReader> shared = recorder.GetReportReader();
  Zud::ReportReaderDelegate outer(*shared);
  const UnitPtr object = DWord(7);
  outer.ReadObject(*object);
  shared->ReadObject(*object);
  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_EQ(recorder.seen[0], object.get());
  EXPECT_EQ(recorder.seen[1], object.get());
}

TEST(ReportReader, HandleFormReadsTheHandlesUnitAndRefusesAnEmptyHandle) {
  Recorder recorder;
  Lyx::Unit handle(Composite(Prop("a", DWord(1))));
  recorder.ReadObjectHandle(handle);
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0], &handle.GetUnit());
  Lyx::Unit empty;
  EXPECT_THROW(recorder.ReadObjectHandle(empty), Common::Error);
  // The count is still one, so the empty handle was refused before ReadObject was reached.
  EXPECT_EQ(recorder.seen.size(), 1u);
}

// The reader gets the address of the destination and replaces its content at the first object.
// After objects 1, 2 and 3 the count is 3 and the destination holds 1.
TEST(SingleObjectReader, KeepsACopyOfTheFirstObjectAndCountsThemAll) {
  std::unique_ptr<Lyx::Construction::Unit> destination = Str(u"before");
  {
    // A reader that sees no object must leave the destination alone, and the six characters of
    // "before" are still there afterwards.
    Zud::SingleObjectReader none(&Factory(), &destination);
    EXPECT_EQ(none.GetCount(), 0u);
  }
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(Lyx::Util::GetValue<Common::String>(*destination)->size(), 6u);

  Zud::SingleObjectReader reader(&Factory(), &destination);
  const UnitPtr first = DWord(1);
  reader.ReadObject(*first);
  reader.ReadObject(*DWord(2));
  reader.ReadObject(*DWord(3));
  EXPECT_EQ(reader.GetCount(), 3u);
  ASSERT_NE(destination, nullptr);
  // A different address from the source shows that the destination holds a copy, which does not
  // depend on the life of the unit that was read.
  EXPECT_NE(destination.get(), first.get());
  EXPECT_EQ(DWordOf(*destination), 1);
}

// The object is counted even though reading it fails: the count is 1 after the throw, while the
// destination keeps its 9. Without a factory there is nothing to make the copy with.
TEST(SingleObjectReader, WithoutFactoryTheFirstObjectThrowsAndTheDestinationStays) {
  std::unique_ptr<Lyx::Construction::Unit> destination = DWord(9);
  Zud::SingleObjectReader reader(nullptr, &destination);
  const auto e = TestSupport::ExpectThrows<Common::Error>([&] { reader.ReadObject(*DWord(1)); });
  EXPECT_THAT(e, TestSupport::HasCode(0xfa0001u));
  EXPECT_EQ(reader.GetCount(), 1u);
  EXPECT_EQ(DWordOf(*destination), 9);
}

}  // namespace
