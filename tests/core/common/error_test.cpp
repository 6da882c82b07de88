// The error value: records, sharing, release, reasons, the POSIX reason and memory exhaustion.
#include "core/common/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "core/common/localized_text.h"
#include "tests/support/error_matchers.h"

namespace Common {
namespace {

using TestSupport::FailNthRecordAllocation;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Reads the count through the raw head and so adds no reference of its own. The error must not be
// empty, since an empty one has a null head.
uint64_t CountOf(const Error& e) { return e.GetHead()->count; }

constexpr ErrorLocation kSite{0x10, "a.cpp", "F", 7};

TEST(ErrorValue, CodeZeroIsTheEmptyError) {
  EXPECT_TRUE(Error().IsSuccess());
  EXPECT_TRUE(Success.IsSuccess());
  // Code 0 wins over whatever text and location are given. The getters still have to answer on the
  // null head, with 0 and empty strings.
  for (const Error& e : {Error(0, kSite), Error(0, "text", kSite), Error(0, u"text", kSite)}) {
    EXPECT_TRUE(e.IsSuccess());
    EXPECT_EQ(e.GetHead(), nullptr);
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetText(), u"");
    EXPECT_STREQ(e.GetParameterNames(), "");
  }
}

TEST(ErrorValue, RecordHoldsCodeLocationAndText) {
  Error e(0x00FC0031, u"Bad value", kSite);
  EXPECT_FALSE(e.IsSuccess());
  EXPECT_THAT(e, HasCode(0x00FC0031u));
  EXPECT_THAT(e, TextIs("Bad value"));
  const ErrorLocation location = e.GetLocation();
  EXPECT_EQ(location.id, 0x10u);
  EXPECT_STREQ(location.file, "a.cpp");
  EXPECT_STREQ(location.function, "F");
  EXPECT_EQ(location.line, 7u);
  EXPECT_EQ(e.GetReason().GetHead(), nullptr);
  EXPECT_EQ(CountOf(e), 1u);
}

TEST(ErrorValue, PlainRecordHasNoTextAndItsHeaderSize) {
  Error e(0x42, kSite);
  EXPECT_EQ(e.GetText(), u"");
  // A record without text is the bare header, with no text bytes behind it.
  EXPECT_EQ(e.GetHead()->size, sizeof(ErrorRecord));
  EXPECT_EQ(e.GetHead()->kind, &kPlainErrorRecordKind);
}

TEST(ErrorValue, CopiedTextsLieInTheBlock) {
  const char16_t wide[] = u"abc";
  Error w(1, wide, kSite);
  // Three characters and the terminator, two bytes each: 4 * 2 = 8.
  EXPECT_EQ(w.GetHead()->size, sizeof(TextErrorRecord) + 8);
  // The field is an offset from the start of the record, not an address, so it remains right when
  // the block is copied elsewhere by a clone. Here the text starts directly after the header.
  EXPECT_EQ(static_cast<const TextErrorRecord*>(w.GetHead())->text, sizeof(TextErrorRecord));
  const char narrow[] = "abc";
  Error n(1, narrow, kSite);
  // The narrow text is stored as it came, 4 bytes, and widened when it is read.
  EXPECT_EQ(n.GetHead()->size, sizeof(TextErrorRecord) + 4);
  Error none(1, static_cast<const char*>(nullptr), kSite);
  EXPECT_EQ(none.GetHead()->size, sizeof(TextErrorRecord));
  EXPECT_EQ(none.GetText(), u"");
}

// Each byte becomes one UTF-16 unit, so C3 A9 gives two characters, not one. The bytes must be
// widened as unsigned values: sign extension would turn C3 into FFC3.
TEST(ErrorValue, EightBitTextIsWidenedWithoutDecoding) {
  Error e(1, "\xC3\xA9", kSite);
  EXPECT_EQ(e.GetText(), std::u16string({0x00C3, 0x00A9}));
}

TEST(ErrorValue, EveryBuiltInKindAnswersTheModuleName) {
  Error posix;
  posix.AddPosixError(ENOENT);
  for (const Error& e : {Error(1, kSite), Error(1, "t", kSite), Error(1, u"t", kSite), posix}) {
    EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
    EXPECT_EQ(e.GetAsciiParameter("other"), nullptr);
    // The name exists, but under another type, which counts as absent.
    EXPECT_EQ(e.GetWideParameter("$module"), nullptr);
    EXPECT_EQ(e.GetNumberParameter("other"), 0u);
  }
  EXPECT_STREQ(Error(1, kSite).GetParameterNames(), "$module");
}

// Copying an error counts one more reference on the head alone; the records behind it are held by
// their links. Dropping the last holder of the head therefore releases exactly one reference on
// the inner record.
TEST(ErrorValue, CopiesShareTheChainAndReleaseItOnce) {
  Error inner(2, u"inner", kSite);
  Error e(1, u"outer", kSite);
  e.SetReason(inner);
  {
    Error copy = e;
    EXPECT_EQ(copy.GetHead(), e.GetHead());
    EXPECT_EQ(CountOf(e), 2u);
    Error assigned;
    assigned = copy;
    EXPECT_EQ(CountOf(e), 3u);
    // A move hands over the reference instead of adding one, so the count stays at 3 and the
    // source is left empty.
    Error moved = std::move(assigned);
    EXPECT_EQ(assigned.GetHead(), nullptr);
    EXPECT_EQ(CountOf(e), 3u);
  }
  EXPECT_EQ(CountOf(e), 1u);
  EXPECT_EQ(CountOf(inner), 2u);  // held by `inner` and by the link
  e = Error();
  EXPECT_EQ(CountOf(inner), 1u);
}

// The record has a single reference. An assignment that released the old head before taking the
// new one would destroy the record it is about to keep.
TEST(ErrorValue, SelfAssignmentKeepsTheChain) {
  Error e(1, u"x", kSite);
  Error& alias = e;
  e = alias;
  e = std::move(alias);
  ASSERT_NE(e.GetHead(), nullptr);
  EXPECT_EQ(CountOf(e), 1u);
}

TEST(ErrorReason, UnsharedHeadReplacesItsReason) {
  Error first(2, u"first", kSite);
  Error second(3, u"second", kSite);
  Error e(1, u"outer", kSite);
  const ErrorRecord* head = e.GetHead();
  e.SetReason(first);
  EXPECT_EQ(CountOf(first), 2u);
  e.SetReason(second);
  EXPECT_EQ(e.GetHead(), head);  // changed in place
  EXPECT_EQ(CountOf(first), 1u);  // the old reason was released
  EXPECT_THAT(e.GetReason(), HasCode(3u));
  // Setting the empty error removes the link and releases the reason.
  e.SetReason(Error());
  EXPECT_EQ(e.GetReason().GetHead(), nullptr);
  EXPECT_EQ(CountOf(second), 1u);
}

TEST(ErrorReason, SharedHeadIsClonedAndTheOtherHolderKeepsItsChain) {
  Error old_reason(2, u"old", kSite);
  Error e(1, u"outer", kSite);
  e.SetReason(old_reason);
  Error other = e;
  // Two holders share the head, so the change goes into a clone. `other` keeps the original head
  // with its old reason, and the count of that head falls back to 1 as `e` lets go of it.
  e.SetReason(Error(3, u"new", kSite));
  EXPECT_NE(e.GetHead(), other.GetHead());
  EXPECT_THAT(e, TextIs("outer"));
  EXPECT_THAT(e.GetReason(), HasCode(3u));
  EXPECT_THAT(other.GetReason(), HasCode(2u));
  EXPECT_EQ(CountOf(other), 1u);
  EXPECT_EQ(CountOf(e), 1u);
}

TEST(ErrorReason, OnTheEmptyErrorTakesTheChain) {
  Error e;
  Error chain(1, u"outer", kSite);
  chain.SetReason(Error(2, u"inner", kSite));
  // There is no head to attach a reason to, so the chain itself becomes the error. It is shared,
  // not copied, hence the count of 2 below.
  e.SetReason(chain);
  EXPECT_EQ(e.GetHead(), chain.GetHead());
  EXPECT_THAT(e, HasCode(1u));
  EXPECT_THAT(e.GetReason(), HasCode(2u));
  EXPECT_EQ(CountOf(chain), 2u);
  Error still_empty;
  still_empty.SetReason(Error());
  EXPECT_EQ(still_empty.GetHead(), nullptr);
}

TEST(ErrorReason, AnErrorCanTakeItsOwnChainAsReason) {
  Error e(1, u"outer", kSite);
  // Linking the record to itself would make a cycle that a walk never leaves and whose count
  // cannot reach zero. The result must be two separate records: outer over outer, then nothing.
  e.SetReason(e);
  EXPECT_THAT(e, HasCode(1u));
  EXPECT_THAT(e.GetReason(), HasCode(1u));
  EXPECT_EQ(e.GetReason().GetReason().GetHead(), nullptr);
}

TEST(PosixError, OnTheEmptyErrorBecomesTheHead) {
  Error e;
  e.AddPosixError(ENOENT);
  ASSERT_NE(e.GetHead(), nullptr);
  EXPECT_THAT(e, HasCode(0xFFF1u));
  EXPECT_STREQ(e.GetParameterNames(), "code,$module");
  EXPECT_EQ(e.GetNumberParameter("code"), static_cast<uint64_t>(ENOENT));
  EXPECT_THAT(e, TextIs(std::strerror(ENOENT)));
  const ErrorLocation location = e.GetLocation();
  EXPECT_STREQ(location.function, "AddPosixError");
  EXPECT_EQ(location.line, 346u);
  EXPECT_STREQ(location.file, "core/common/error.cpp");
  // Ties the three location fields together: the id is the constant derived from the file name
  // plus the line.
  EXPECT_EQ(location.id, Detail::SourceFileConstant("core/common/error.cpp") + 346);
  EXPECT_EQ(e.GetReason().GetHead(), nullptr);
  EXPECT_EQ(CountOf(e), 1u);
}

TEST(PosixError, BecomesTheInnerReasonAndClonesAsHeader) {
  Error e(0x1234, u"open failed", kSite);
  Error shared = e;
  e.AddPosixError(EACCES);
  EXPECT_THAT(e, HasCode(0x1234u));
  // The other holder of the head must not see the added reason.
  EXPECT_EQ(shared.GetReason().GetHead(), nullptr);
  Error posix = e.GetReason();
  EXPECT_EQ(posix.GetNumberParameter("code"), static_cast<uint64_t>(EACCES));
  // The clone of a POSIX record is its bare header, errno included.
  Error copy_of_posix = posix;
  // The record is held by `posix`, by the link in `e` and by this copy, so setting a reason has to
  // clone it.
  copy_of_posix.SetReason(Error(9, kSite));
  EXPECT_EQ(copy_of_posix.GetNumberParameter("code"), static_cast<uint64_t>(EACCES));
  EXPECT_THAT(copy_of_posix.GetReason(), HasCode(9u));
}

TEST(ErrorLocationMacro, IdIsFileConstantPlusLine) {
  // These two statements must stay on adjacent lines; the differences of 1 below depend on it.
  const ErrorLocation a = COMMON_ERROR_LOCATION();
  const ErrorLocation b = COMMON_ERROR_LOCATION();
  EXPECT_EQ(b.id - a.id, 1u);
  EXPECT_EQ(b.line - a.line, 1u);
  EXPECT_STREQ(a.file, "tests/core/common/error_test.cpp");
  EXPECT_EQ(a.id, Detail::SourceFileConstant("tests/core/common/error_test.cpp") + a.line);
  // GoogleTest puts the body of a TEST into a method of this name.
  EXPECT_STREQ(a.function, "TestBody");
  // The fixed form takes the file constant, function and line from its arguments: 245 is 0xF5, and
  // 0x22CC + 0xF5 = 0x23C1 in the low digits.
  const ErrorLocation fixed = COMMON_ERROR_LOCATION_AT(0xb28c8ae39d2422ccull, "Factory", 245);
  EXPECT_EQ(fixed.id, 0xb28c8ae39d2423c1ull);
  EXPECT_EQ(fixed.line, 245u);
}

TEST(ErrorMemory, FailedAllocationGivesTheOutOfMemoryRecord) {
  // The failure has to last, because the loop below builds three errors and all of them must fail.
  FailNthRecordAllocation fail(1, /*from_then_on=*/true);
  for (const Error& e : {Error(5, kSite), Error(5, "copied", kSite), Error(5, u"copied", kSite)}) {
    // The code, text and location asked for are lost: the result is one shared record made in
    // advance, with code 0xFFF2 and nothing else, since storing more would need memory.
    EXPECT_EQ(e.GetHead(), Error::GetOutOfMemoryRecord());
    EXPECT_THAT(e, HasCode(0xFFF2u));
    EXPECT_EQ(e.GetText(), u"");
    EXPECT_EQ(e.GetLocation().id, 0u);
    EXPECT_EQ(e.GetLocation().file, nullptr);
    EXPECT_EQ(e.GetLocation().function, nullptr);
    EXPECT_EQ(e.GetLocation().line, 0u);
    EXPECT_EQ(e.GetReason().GetHead(), nullptr);
  }
}

TEST(ErrorMemory, OutOfMemoryRecordIsNeverDestroyed) {
  // Counts are compared with this starting value because the record is shared by the whole
  // process. It holds at least one reference of its own, so releasing the others cannot bring it
  // to zero.
  const uint64_t before = Error::GetOutOfMemoryRecord()->count;
  {
    FailNthRecordAllocation fail(1, true);
    Error a(5, kSite);
    Error b = a;
    EXPECT_EQ(Error::GetOutOfMemoryRecord()->count, before + 2);
  }
  EXPECT_EQ(Error::GetOutOfMemoryRecord()->count, before);
  EXPECT_GE(before, 1u);
}

TEST(ErrorMemory, FailedCloneLeavesTheErrorUnchanged) {
  Error old_reason(2, u"old", kSite);
  Error e(1, u"outer", kSite);
  e.SetReason(old_reason);
  Error other = e;
  // Built before the failure is armed, so that the first allocation counted below is the clone of
  // the shared head.
  Error next(3, u"next", kSite);
  {
    FailNthRecordAllocation fail(1);
    e.SetReason(next);
    // Shows that the clone was really attempted; without it the checks below would also pass if
    // nothing had been allocated.
    EXPECT_EQ(fail.Seen(), 1);
  }
  EXPECT_EQ(e.GetHead(), other.GetHead());
  EXPECT_THAT(e.GetReason(), HasCode(2u));
  EXPECT_EQ(CountOf(next), 1u);  // the link reference was given back
}

TEST(ErrorMemory, PosixRecordThatCannotBeMadeBecomesOutOfMemoryReason) {
  Error e(1, u"outer", kSite);
  {
    FailNthRecordAllocation fail(1);
    // The head is not shared, so no clone is needed and the failing allocation is that of the
    // POSIX record. The out-of-memory record takes its place in the chain, and the outer error is
    // kept.
    e.AddPosixError(EIO);
  }
  EXPECT_EQ(e.GetReason().GetHead(), Error::GetOutOfMemoryRecord());
  Error empty;
  {
    FailNthRecordAllocation fail(1);
    empty.AddPosixError(EIO);
  }
  EXPECT_EQ(empty.GetHead(), Error::GetOutOfMemoryRecord());
}

TEST(ErrorMemory, EveryAllocationOfAChainCanFail) {
  // Fail the Nth record allocation for N = 1, 2, ... until building the chain runs through;
  // whatever was built is released without a leak (checked under ASan).
  for (int n = 1;; ++n) {
    FailNthRecordAllocation fail(n);
    Error e(1, u"outer", kSite);
    e.SetReason(Error(2, "middle", kSite));
    // Sharing the head makes AddPosixError clone it besides making its own record, so the loop
    // reaches the failure of both.
    Error shared = e;
    e.AddPosixError(EPERM);
    // Fewer allocations than `n` were seen, so none failed and there is nothing further to try.
    if (fail.Seen() < n) break;
    // Running out of memory may change which records the chain holds, but must not turn an error
    // into success.
    EXPECT_FALSE(e.IsSuccess());
  }
}

TEST(ErrorConcurrency, CopiesReleasedOnManyThreads) {
  Error e(1, u"shared", kSite);
  e.SetReason(Error(2, u"inner", kSite));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Captures `e` by value, so a thread owns a reference of its own on top of the copies it
    // makes. Copying and releasing on eight threads at once changes the same counts, on the outer
    // and the inner record.
    threads.emplace_back([e] {
      for (int i = 0; i < 10000; ++i) {
        Error copy = e;
        Error reason = copy.GetReason();
        (void)reason;
      }
    });
  }
  for (auto& t : threads) t.join();
  // The captured copies are gone once the threads are joined. A lost increment or decrement would
  // leave another number here or destroy the record early.
  EXPECT_EQ(CountOf(e), 1u);
  EXPECT_EQ(e.GetReason().GetHead()->count, 2u);  // the link and the temporary
}

}  // namespace
}  // namespace Common
