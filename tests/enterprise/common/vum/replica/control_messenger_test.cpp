#include "enterprise/common/vum/replica/control_messenger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "platform/message_processor_standin.h"
#include "tests/support/error_matchers.h"

namespace {

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// Ids differ only in their last byte, so Id(4) and Id(6) are distinct and equal arguments give
// equal ids.
Common::Guid Id(uint8_t last) {
  std::array<uint8_t, 16> bytes{};
  bytes[0] = 0x11;
  bytes[15] = last;
  return Common::Guid::FromBytes(bytes);
}

std::shared_ptr<Lyx::Construction::Unit> Solution(const char16_t* answer) {
  std::shared_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "Answer", Factory().CreateString(answer), Factory());
  return unit;
}

// Returns a string of its own, so the text stays valid after the unit is gone.
std::u16string AnswerOf(const Lyx::View::Unit& unit) {
  return *Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(unit, "Answer").GetValue());
}

// Covers the fields around the payload; the payload has its own checks because its presence
// depends on the case.
void ExpectFrame(const Vum::ControlMessage& message, const Common::Guid& activity, uint32_t kind) {
  EXPECT_EQ(message.ActivityId, activity);
  EXPECT_EQ(message.Kind, kind);
  EXPECT_EQ(message.reserved_, 0u);
  EXPECT_EQ(message.Target, Common::Guid());
}

// One decision and what must come of it. payload is only looked at when sent_kind has a value.
struct DecisionCase {
  const char* name;
  uint32_t kind;
  bool with_solution;
  std::optional<uint32_t> sent_kind;  // nullopt: nothing sent
  bool payload;
};

// Kind 1 ignores a solution; kinds other than 0 and 1 send nothing; a solve without a
// solution is sent without payload, so the activity is still answered.
constexpr DecisionCase kDecisionCases[] = {
    {"solve", 0, true, 0, true},         {"cancel", 1, false, 1, false},
    {"cancel with unit", 1, true, 1, false}, {"kind 2", 2, true, std::nullopt, false},
    {"kind 7 bare", 7, false, std::nullopt, false}, {"solve without unit", 0, false, 0, false},
};

TEST(ControlMessenger, SendsByKind) {
  for (const DecisionCase& c : kDecisionCases) {
    SCOPED_TRACE(c.name);
    PlatformStandin::MessageProcessorStandin processor;
    Vum::ControlMessenger messenger(&processor, &Factory());
    Vum::EscalationDecision decision;
    decision.Kind = c.kind;
    if (c.with_solution) decision.Solution = Solution(u"retry");
    messenger.Send(Id(7), decision);
    const auto sent = processor.Messages();
    // Tests whether the optional is empty, not whether the kind is zero: for "solve" it holds 0,
    // and the case goes on to the checks below.
    if (!c.sent_kind) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    ExpectFrame(sent[0], Id(7), *c.sent_kind);
    // Works both ways: a cancel that carried the solution along would fail just like a solve that
    // lost it. As an ASSERT it also protects the dereference that follows.
    ASSERT_EQ(sent[0].Payload != nullptr, c.payload);
    if (c.payload) {
      EXPECT_EQ(AnswerOf(*sent[0].Payload), u"retry");
    }
  }
}

TEST(ControlMessenger, SolutionPayloadIsACopy) {
  PlatformStandin::MessageProcessorStandin processor;
  Vum::ControlMessenger messenger(&processor, &Factory());
  Vum::EscalationDecision decision;
  decision.Kind = Vum::kDecisionSolve;
  std::shared_ptr<Lyx::Construction::Unit> solution = Solution(u"skip");
  decision.Solution = solution;
  messenger.Send(Id(1), decision);
  // Alters the caller's unit after Send. The message must still say "skip", so the messenger may
  // not share the unit with whoever made the decision.
  Lyx::Util::AddProperty(*solution, "Answer", Factory().CreateString(u"changed"), Factory());

  const auto sent = processor.Messages();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_NE(sent[0].Payload, nullptr);
  // The cast brings both pointers to the same view type, so the comparison is about identity: the
  // payload has to be a different object.
  EXPECT_NE(sent[0].Payload.get(), static_cast<const Lyx::View::Unit*>(solution.get()));
  EXPECT_EQ(AnswerOf(*sent[0].Payload), u"skip");
}

TEST(ControlMessenger, RefusedMessageIsNotReported) {
  PlatformStandin::MessageProcessorStandin processor;
  processor.SetSendError(Common::Error(0x01350099, u"refused", COMMON_ERROR_LOCATION_AT(1, "Test", 1)));
  int hooked = 0;
  processor.SetCancelHook([&](const Vum::ControlMessage&) { ++hooked; });
  processor.SetSolutionHook([&](const Vum::ControlMessage&) { ++hooked; });
  Vum::ControlMessenger messenger(&processor, &Factory());

  messenger.SendCancel(Id(2));
  messenger.SendSolution(Id(3), *Solution(u"a"));

  // Both calls return normally and the refused cancel does not hold up the solution, so two
  // messages are on record, in call order.
  const auto sent = processor.Messages();
  ASSERT_EQ(sent.size(), 2u);
  ExpectFrame(sent[0], Id(2), 1);
  ExpectFrame(sent[1], Id(3), 0);
  // Hooks run for accepted messages only, so neither may have fired.
  EXPECT_EQ(hooked, 0);
}

TEST(MessageProcessorStandin, HooksGetAcceptedMessagesByKind) {
  PlatformStandin::MessageProcessorStandin processor;
  std::vector<Common::Guid> cancelled;
  std::vector<std::u16string> answered;
  processor.SetCancelHook([&](const Vum::ControlMessage& m) { cancelled.push_back(m.ActivityId); });
  // Dereferencing the payload is fine here because SendSolution is given a unit in this test.
  processor.SetSolutionHook([&](const Vum::ControlMessage& m) { answered.push_back(AnswerOf(*m.Payload)); });
  Vum::ControlMessenger messenger(&processor, &Factory());

  messenger.SendCancel(Id(4));
  messenger.SendSolution(Id(5), *Solution(u"yes"));
  messenger.SendCancel(Id(6));

  // The solution sent between the two cancels must reach only its own hook, and the cancels must
  // keep their order.
  EXPECT_THAT(cancelled, testing::ElementsAre(Id(4), Id(6)));
  EXPECT_THAT(answered, testing::ElementsAre(u"yes"));
}

}  // namespace
