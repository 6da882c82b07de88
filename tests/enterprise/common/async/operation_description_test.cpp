/*
 * Turns exceptions into error values and checks which text, code, location and reason each one
 * ends up with. A description has one method for a thrown error, one for a standard exception and
 * one for anything else, and RunCatching and DescribeCurrentException consult it when something is
 * thrown. The wrapper that guards a description supplies a fallback when the description itself
 * throws. The tests give each inner error its own code, so that it can be recognised later as the
 * reason or as the result.
 */
#include "enterprise/common/async/operation_description.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "enterprise/common/async/job_control.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;

const Common::ErrorLocation kHere{90, "op.cpp", "Op", 9};

Common::Error Failure(uint32_t code) { return Common::Error(code, u"inner", COMMON_ERROR_LOCATION()); }

// A description that throws from every form.
class ThrowingDescription final : public Async::OperationDescription {
 public:
  Common::Error DescribeException(const Common::Error&) const override { throw Failure(0x00AB0200); }
  Common::Error DescribeStdException(const std::exception&) const override { throw Failure(0x00AB0201); }
  Common::Error DescribeUnknownException() const override { throw Failure(0x00AB0202); }
};

TEST(TextDescription, DescribesEachKindOfException) {
  // The wide texts come first and the narrow ones after them, each in the order error, standard,
  // unknown. The wide text for the unknown case is null here, so the narrow one in the last place
  // is used.
  const Async::TextDescription description(kHere, 0x00AB0300,
                                           {u"wide error", u"std: {0}", nullptr, nullptr, nullptr, "ascii unknown"});
  const Common::Error thrown = description.DescribeException(Failure(0x00AB0001));
  EXPECT_THAT(thrown, HasCode(0x00AB0300));
  EXPECT_THAT(thrown, TextIs("wide error"));
  EXPECT_EQ(thrown.GetLocation().id, 90u);
  EXPECT_THAT(thrown.GetReason(), HasCode(0x00AB0001));

  // The placeholder {0} takes the text of what(). The two escaped bytes are one character in UTF-8
  // and have to survive the trip through the wide string unchanged.
  const Common::Error standard = description.DescribeStdException(std::runtime_error("disk \xC3\xA9"));
  EXPECT_THAT(standard, TextIs("std: disk \xC3\xA9"));
  // A standard exception is no error value, so only its text is kept and the reason stays empty.
  EXPECT_THAT(standard.GetReason(), IsSuccess());

  EXPECT_THAT(description.DescribeUnknownException(), TextIs("ascii unknown"));
}

// A missing text is allowed: the error still has the code of the description, just with nothing to
// read.
TEST(TextDescription, NullTextsGiveErrorsWithoutText) {
  const Async::TextDescription description(kHere, 0x00AB0301, {});
  EXPECT_THAT(description.DescribeException(Failure(0x00AB0001)), TextIs(""));
  EXPECT_THAT(description.DescribeStdException(std::runtime_error("x")), HasCode(0x00AB0301));
  EXPECT_THAT(description.DescribeUnknownException(), TextIs(""));
}

// When the inner description throws, an error that was passed in comes back itself, so its code
// 0x00AB0002 is not lost. The other two forms have no error to fall back on and give the
// out-of-memory code.
TEST(SafeOperationDescription, ThrowingInnerDescription) {
  const ThrowingDescription inner;
  const Async::SafeOperationDescription safe(inner);
  EXPECT_THAT(safe.DescribeException(Failure(0x00AB0002)), HasCode(0x00AB0002));
  EXPECT_THAT(safe.DescribeStdException(std::runtime_error("x")), HasCode(Common::kOutOfMemoryErrorCode));
  EXPECT_THAT(safe.DescribeUnknownException(), HasCode(Common::kOutOfMemoryErrorCode));
}

TEST(RunCatching, ResultsAndExceptions) {
  const Async::TextDescription description(kHere, 0x00AB0302, {u"described"});
  // An error that is returned and not thrown bypasses the description and keeps its own code.
  EXPECT_THAT(Async::RunCatching([] { return Failure(0x00AB0003); }, description), HasCode(0x00AB0003));
  const Common::Error described = Async::RunCatching([]() -> Common::Error { throw Failure(0x00AB0004); }, description);
  EXPECT_THAT(described, HasCode(0x00AB0302));
  EXPECT_THAT(described.GetReason(), HasCode(0x00AB0004));
  // The description fails too: the thrown error comes back unchanged.
  const ThrowingDescription throwing;
  EXPECT_THAT(Async::RunCatching([]() -> Common::Error { throw Failure(0x00AB0005); }, throwing), HasCode(0x00AB0005));
  // Only thrown error values are caught and described. A standard exception leaves RunCatching as
  // it came, so callers have to be ready for it.
  EXPECT_THROW(Async::RunCatching([]() -> Common::Error { throw std::runtime_error("x"); }, description),
               std::runtime_error);
  // Calling an empty std::function throws bad_function_call, a standard exception, which therefore
  // gets through as well.
  EXPECT_THROW(Async::RunCatching(std::function<Common::Error()>(), description), std::bad_function_call);
}

TEST(RunCatching, RunAndCompleteReportsTheResult) {
  const Async::TextDescription description(kHere, 0x00AB0303, {u"described"});
  AsyncTest::RecordingHandler handler;
  // The thrown error does not reach the caller of RunAndComplete; it is described first and then
  // given to the handler, once.
  Async::RunAndComplete([]() -> Common::Error { throw Failure(0x00AB0006); }, description, handler);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0x00AB0303));
}

TEST(RunCatching, DescribeCurrentExceptionInsideACatch) {
  const Async::TextDescription description(kHere, 0x00AB0304, {u"described"});
  try {
    throw Failure(0x00AB0007);
  } catch (...) {
    // The function works on the exception being handled at this moment, so it may be called only
    // inside a catch block.
    const Common::Error e = Async::DescribeCurrentException(description);
    EXPECT_THAT(e, HasCode(0x00AB0304));
    EXPECT_THAT(e.GetReason(), HasCode(0x00AB0007));
  }
  try {
    throw std::logic_error("other");
  } catch (...) {
    // As with RunCatching, an exception that is no error value is thrown again with its type
    // intact.
    EXPECT_THROW(Async::DescribeCurrentException(description), std::logic_error);
  }
}

TEST(OperationExceptionDescription, JobControlDescriptions) {
  struct Case {
    const char* name;
    // Points to one of the local descriptions below, which are declared before the table and so
    // outlive it.
    const Async::OperationDescription* description;
    const char* error_text;
    const char* std_text;
    const char* unknown_text;
  };
  const Async::JobControl::PerformExceptionDescription perform;
  const Async::JobControl::FinishExceptionDescription finish;
  const Case cases[] = {
      {"perform", &perform, "Performing an action failed with an error.",
       "Performing an action failed with the exception \"boom\".",
       "Performing an action failed with an unknown exception."},
      {"finish", &finish, "Finishing a run failed with an error.",
       "Finishing a run failed with the exception \"boom\".", "Finishing a run failed with an unknown exception."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Common::Error thrown = c.description->DescribeException(Failure(0x00AB0008));
    // The kind of exception decides the code and the operation decides the text: both descriptions
    // share 0xF90006, 0xF90007 and 0xF90008 for a thrown error, a standard exception and an
    // unknown one.
    EXPECT_THAT(thrown, HasCode(0xF90006));
    EXPECT_THAT(thrown, TextIs(c.error_text));
    // The location names the describing method itself, not the place where the inner error arose;
    // that one remains available through the reason.
    EXPECT_STREQ(thrown.GetLocation().function, "DescribeException");
    EXPECT_THAT(thrown.GetReason(), HasCode(0x00AB0008));
    EXPECT_EQ(thrown.GetNumberParameter("TraceLevel"), 1u);
    const Common::Error standard = c.description->DescribeStdException(std::runtime_error("boom"));
    EXPECT_THAT(standard, HasCode(0xF90007));
    EXPECT_THAT(standard, TextIs(c.std_text));
    const Common::Error unknown = c.description->DescribeUnknownException();
    EXPECT_THAT(unknown, HasCode(0xF90008));
    EXPECT_THAT(unknown, TextIs(c.unknown_text));
    EXPECT_STREQ(unknown.GetLocation().function, "DescribeUnknownException");
  }
}

TEST(OperationExceptionDescription, ExhaustedMemoryGivesTheOutOfMemoryError) {
  const Async::JobControl::PerformExceptionDescription perform;
  // Built before allocations start to fail, so that the shortage is met only inside
  // DescribeException.
  const Common::Error inner = Failure(0x00AB0009);
  // Starting with the first, every record allocation fails until this object goes out of scope.
  // The description must then return the out-of-memory error instead of throwing.
  TestSupport::FailNthRecordAllocation fail(1, /*from_then_on=*/true);
  EXPECT_THAT(perform.DescribeException(inner), HasCode(Common::kOutOfMemoryErrorCode));
}

}  // namespace
