// The type records of the cryptography module's encryption parameters and the field traits of
// their password; no writer or reader of them is part of this module.
#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kRecipientRecord = Serialization::MakeTypeRecord("Crypto::Recipient");
const Serialization::MetaInfo kEncryptionParametersRecord = Serialization::MakeTypeRecord("Crypto::EncryptionParameters");
const Serialization::FieldMetaInfoMap kPasswordTraits({{"Password", {{"Obscured", Serialization::kNilValue, ""}}}});

}  // namespace
