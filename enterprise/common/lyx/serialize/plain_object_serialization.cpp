// Data objects and bare units as fields of data types.
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"

#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/serialize/lyx_aware_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_aware_serializer.h"
#include "enterprise/common/lyx/serialize/serialization_names.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_handle.h"

namespace Lyx::Serialization {
namespace {

using ::Serialization::Key;

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x7c5e30219fbd4600ull;

// Errors of closing or leaving a field are traced at this level and dropped.
constexpr uint32_t kCloseTraceLevel = 4;

// WriteUnitOf and ReadUnitOf share this one key, so the member name cannot differ between the two
// directions. It is built on the first call and then kept.
const Key& IsEmptyKey() {
  static const Key key("is_empty", false);
  return key;
}

const Key& ValueKey() {
  static const Key key("value", false);
  return key;
}

// Callers test the result for null; that test decides between handing the unit over and using the
// byte form.
LyxAwareSerializer* AsLyxAware(::Serialization::Serializer& serializer) {
  return static_cast<LyxAwareSerializer*>(serializer.DynamicCast(Names::kLyxAwareSerializerType));
}

LyxAwareDeserializer* AsLyxAware(::Serialization::Deserializer& deserializer) {
  return static_cast<LyxAwareDeserializer*>(deserializer.DynamicCast(Names::kLyxAwareDeserializerType));
}

void WriteUnitOf(::Serialization::Serializer& serializer, const View::Unit* unit) {
  if (LyxAwareSerializer* lyx = AsLyxAware(serializer)) {
    // Under an empty name the unit becomes the content of the open field itself, not a member of
    // it. A null unit is passed on as well.
    lyx->WriteUnit(Key("", false), unit);
    return;
  }
  if (unit == nullptr) {
    // For a null unit this flag is the whole content. No "value" member follows, and ReadUnitOf
    // stops after the flag for the same reason.
    serializer.Write(IsEmptyKey(), true);
    return;
  }
  serializer.Write(IsEmptyKey(), false);
  ByteArray bytes;
  Util::UnitToBinary(*unit, bytes);
  serializer.Write(ValueKey(), bytes);
}

std::unique_ptr<Construction::Unit> ReadUnitOf(::Serialization::Deserializer& deserializer) {
  std::unique_ptr<Construction::Unit> unit;
  if (LyxAwareDeserializer* lyx = AsLyxAware(deserializer)) {
    lyx->ReadUnit(Key("", false), unit);
    return unit;
  }
  // Starts as true, so a Read that leaves it untouched ends in a null unit and the bytes are not
  // asked for.
  bool is_empty = true;
  deserializer.Read(IsEmptyKey(), is_empty);
  if (is_empty) return nullptr;
  ByteArray bytes;
  deserializer.Read(ValueKey(), bytes);
  return Util::UnitFromBinary(bytes, GetDefaultUnitFactory());
}

}  // namespace

void WriteObject(::Serialization::Serializer& serializer, const Key& key, const BaseObject& object) {
  std::shared_ptr<const View::Unit> branch;
  // Fetched before BeginObject, so an error here leaves no field open. The shared reference keeps
  // the branch alive while it is written; without a branch it stays null and is written as an
  // empty unit.
  if (object.HasBranch()) branch = object.ShareBranch();
  // The copy gives BeginObject and EndObject the same key even if the caller's key changes during
  // the write.
  const Key field = key;
  serializer.BeginObject(field);
  try {
    WriteSharedUnit(serializer, branch);
  } catch (...) {
    // A Common::Error from closing must not replace the error of the write, so it ends in the
    // inner handler and the `throw` below passes on the first one.
    try {
      serializer.EndObject(field);
    } catch (const Common::Error& error) {
      Common::TraceError(kCloseTraceLevel, error);
    }
    throw;
  }
  // Kept out of the try block above: there, a failing EndObject would be caught and called a
  // second time.
  try {
    serializer.EndObject(field);
  } catch (const Common::Error& error) {
    Common::TraceError(kCloseTraceLevel, error);
  }
}

void ReadObject(::Serialization::Deserializer& deserializer, const Key& key, BranchLoader& loader) {
  // Stands before the try block, so when entering fails LeaveNode is not called for a node that
  // was never entered.
  deserializer.EnterNode(key);
  const auto leave = [&] {
    try {
      deserializer.LeaveNode(key);
    } catch (const Common::Error& error) {
      Common::TraceError(kCloseTraceLevel, error);
    }
  };
  try {
    loader.Root = std::shared_ptr<Construction::Unit>(ReadUnitOf(deserializer));
    LyxAwareDeserializer* lyx = AsLyxAware(deserializer);
    // Set even when no unit was read and Root is empty, so after a successful read Factory is not
    // null.
    loader.Factory = lyx != nullptr ? &lyx->GetUnitFactory() : &GetDefaultUnitFactory();
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

void EnsureBranchLoaderIsValid(const BranchLoader& loader) {
  // An empty Root passes, since it is a valid result of ReadObject. A default-constructed loader
  // that was never read into fails.
  if (loader.Factory != nullptr) return;
  throw ::Lyx::Detail::MakeObjectModelError(
      kErrorMissingOrInvalid, Common::LookupLocalizedText(Common::Texts::kLyxBranchLoaderInvalid),
      COMMON_ERROR_LOCATION_AT(kFileConstant, "EnsureBranchLoaderIsValid", 65));
}

void WriteOwnedUnit(::Serialization::Serializer& serializer, const std::unique_ptr<Construction::Unit>& unit) {
  WriteUnitOf(serializer, unit.get());
}

void WriteSharedUnit(::Serialization::Serializer& serializer, const std::shared_ptr<const View::Unit>& unit) {
  WriteUnitOf(serializer, unit.get());
}

const Construction::UnitFactory* HandOverFactory(::Serialization::Serializer& serializer) {
  LyxAwareSerializer* lyx = AsLyxAware(serializer);
  return lyx != nullptr ? &lyx->GetUnitFactory() : nullptr;
}

void TakeOwnedUnit(::Serialization::Serializer& serializer, std::unique_ptr<Construction::Unit> unit) {
  if (LyxAwareSerializer* lyx = AsLyxAware(serializer)) {
    lyx->TakeUnit(Key("", false), std::move(unit));
    return;
  }
  // Here the unit is only read from; it is still owned by the parameter and is deleted with it.
  WriteUnitOf(serializer, unit.get());
}

const View::Unit* ViewOf(const Construction::Unit* unit) noexcept { return unit; }

bool PeekUnit(::Serialization::Deserializer& deserializer, const View::Unit*& unit) {
  LyxAwareDeserializer* lyx = AsLyxAware(deserializer);
  if (lyx == nullptr) return false;
  unit = lyx->PeekUnit(Key("", false));
  return true;
}

void ReadOwnedUnit(::Serialization::Deserializer& deserializer, std::unique_ptr<Construction::Unit>& slot) {
  // The read finishes before the assignment, so if it throws, the slot still holds its previous
  // unit.
  slot = ReadUnitOf(deserializer);
}

void ReadConstUnit(::Serialization::Deserializer& deserializer, Unit& handle) {
  std::unique_ptr<Construction::Unit> unit = ReadUnitOf(deserializer);
  if (unit != nullptr) handle.Set(std::move(unit));
}

void ReadSharedUnit(::Serialization::Deserializer& deserializer, std::shared_ptr<const View::Unit>& shared) {
  // Other holders of the previous reference keep their unit; only `shared` moves on. If the read
  // throws, `shared` is unchanged.
  shared = std::shared_ptr<const View::Unit>(ReadUnitOf(deserializer));
}

}  // namespace Lyx::Serialization
