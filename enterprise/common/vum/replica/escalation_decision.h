// The answer to an issue that an activity escalated.
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Vum {

// Kinds of a decision.
inline constexpr uint32_t kDecisionSolve = 0;   // answer the activity with `Solution`
inline constexpr uint32_t kDecisionCancel = 1;  // cancel the activity

// Any other kind sends nothing. Starts as a cancel without solution, as an escalation does.
struct EscalationDecision {
  uint32_t Kind = kDecisionCancel;
  std::shared_ptr<const Lyx::View::Unit> Solution;
};

// The same record under the name the answer sources use.
using EscalationAnswer = EscalationDecision;

}  // namespace Vum
