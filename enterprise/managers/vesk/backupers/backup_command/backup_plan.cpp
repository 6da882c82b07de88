// The backup plan's comparisons and printouts of shared members.
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"

#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"

namespace {

bool SameUnit(const Lyx::View::Unit* a, const Lyx::View::Unit* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return Lyx::Util::UnitsEqual(*a, *b);
}

void PrintUnit(const Lyx::View::Unit* unit, std::ostream& out) {
  if (unit == nullptr) {
    out << "null";
    return;
  }
  Lyx::Util::PrintMasked(*unit, " ", out, false);
}

}  // namespace

bool Serialization::MemberValue<Vesk::Dto::SharedUnit>::Equal(const Vesk::Dto::SharedUnit& a,
                                                              const Vesk::Dto::SharedUnit& b) {
  return SameUnit(a.get(), b.get());
}

void Serialization::MemberValue<Vesk::Dto::SharedUnit>::Print(const Vesk::Dto::SharedUnit& value,
                                                              std::ostream& out) {
  PrintUnit(value.get(), out);
}

void Serialization::MemberValue<Vesk::Qeb::ItemKey>::Print(const Vesk::Qeb::ItemKey& value, std::ostream& out) {
  out << '{' << value.GetItemType() << " \"" << ConvertToUtf8(value.GetLocalID()) << "\"}";
}

bool Serialization::MemberValue<std::shared_ptr<const Vesk::Qeb::Item>>::Equal(
    const std::shared_ptr<const Vesk::Qeb::Item>& a, const std::shared_ptr<const Vesk::Qeb::Item>& b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->GetKey() == b->GetKey() && a->GetPathElement() == b->GetPathElement() &&
         a->GetDisplayedName() == b->GetDisplayedName() && a->GetParents() == b->GetParents() &&
         SameUnit(a->GetAttributes().get(), b->GetAttributes().get());
}

void Serialization::MemberValue<std::shared_ptr<const Vesk::Qeb::Item>>::Print(
    const std::shared_ptr<const Vesk::Qeb::Item>& value, std::ostream& out) {
  if (value == nullptr) {
    out << "null";
    return;
  }
  out << "Item {";
  MemberValue<Vesk::Qeb::ItemKey>::Print(value->GetKey(), out);
  out << ", \"" << ConvertToUtf8(value->GetPathElement()) << "\"}";
}

bool Serialization::MemberValue<Vesk::Dto::Action>::Equal(const Vesk::Dto::Action& a, const Vesk::Dto::Action& b) {
  if (!a.HasBranch() || !b.HasBranch()) return a.HasBranch() == b.HasBranch();
  return Lyx::Util::UnitsEqual(a.Branch(), b.Branch());
}

void Serialization::MemberValue<Vesk::Dto::Action>::Print(const Vesk::Dto::Action& value, std::ostream& out) {
  if (!value.HasBranch()) {
    out << "no unit";
    return;
  }
  Lyx::Util::PrintMasked(value.Branch(), " ", out, false);
}

void Serialization::MemberValue<std::shared_ptr<ScheduleManagement::Alarm>>::Print(
    const std::shared_ptr<ScheduleManagement::Alarm>& value, std::ostream& out) {
  if (value == nullptr) {
    out << "null";
    return;
  }
  out << "Alarm 0x" << std::hex << value->GetType() << std::dec;
}

void Serialization::MemberValue<std::shared_ptr<ScheduleManagement::Condition>>::Print(
    const std::shared_ptr<ScheduleManagement::Condition>& value, std::ostream& out) {
  if (value == nullptr) {
    out << "null";
    return;
  }
  out << "Condition 0x" << std::hex << value->GetType() << std::dec;
}
