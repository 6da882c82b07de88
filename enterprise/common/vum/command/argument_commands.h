// Commands over typed data objects: one that reads its argument object from the argument unit,
// and one whose body returns a typed result object written into the result unit.
//
//   class Greet : public Vum::TypifiedCommand<Request, Reply> {
//     Reply RunLogic() override { return MakeReply(GetTypedArgument()); }
//   };
#pragma once
#include <memory>
#include <type_traits>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/command/base_factory.h"

namespace Vum {
namespace Detail {

// The data object at the root of `unit`, read through the object-model deserializer over
// `factory`: its loader's root and factory. A reading failure is thrown as Common::Error.
Lyx::PlainObjectData ReadRootObject(const Lyx::View::Unit& unit, const Lyx::Construction::UnitFactory& factory);
// A new unit holding `object` as the object-model serializer over `factory` writes it at the
// root; errors are thrown as Common::Error.
std::unique_ptr<Lyx::Construction::Unit> WriteRootObject(const Lyx::BaseObject& object,
                                                         const Lyx::Construction::UnitFactory& factory);

}  // namespace Detail

// Keeps the argument as a data object of type Argument, read whenever the argument is set.
template <typename Argument>
class ArgumentHolderCommand : public virtual PublicCommand {
  static_assert(std::is_base_of_v<Lyx::BaseObject, Argument>, "the argument is a data object");

 public:
  // A reading failure passes to SetArgument's caller; the previous object is kept then.
  void OnArgumentSet(const Lyx::Construction::Unit& argument) override {
    typed_argument_ = Argument(Detail::ReadRootObject(argument, GetUnitFactory()));
  }
  const Argument& GetTypedArgument() const { return typed_argument_; }
  Argument& GetTypedArgument() { return typed_argument_; }

 private:
  Argument typed_argument_;
};

// A command whose body returns a data object of type Result.
template <typename Argument, typename Result>
class TypifiedCommand : public ArgumentHolderCommand<Argument> {
  static_assert(std::is_base_of_v<Lyx::BaseObject, Result>, "the result is a data object");

 public:
  virtual Result RunLogic() = 0;
  // RunLogic's object written into a new unit of GetUnitFactory.
  std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override {
    const Result result = RunLogic();
    return Detail::WriteRootObject(result, this->GetUnitFactory());
  }
};

}  // namespace Vum
