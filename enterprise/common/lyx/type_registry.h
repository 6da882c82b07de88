// The process-wide registry of declarable data types: type name to declaration builder.
//
//   static const bool kRegistered = (Lyx::RegisterType(Lyx::MakeTypeName("Vesk::Dto::Action"), &BuildSchema), true);
//   for (const auto& [name, builder] : Lyx::GetRegisteredTypes()) Declare(name, builder);
#pragma once
#include <map>

#include "core/common/string.h"
#include "enterprise/common/lyx/unit_builder_ref.h"

namespace Lyx {

// Writes a class's declaration into the handle and returns it.
using DeclarationBuilder = Util::UnitBuilderRef (*)(Util::UnitBuilderRef handle);
// Type names in order of their UTF-16 code units, a name before every longer one it begins.
using RegisteredTypes = std::map<Common::String, DeclarationBuilder>;

// registry[type_name] = builder: a later registration of a name replaces the earlier builder.
// Meant for static initialisers (the registry is made on first use, whichever file's
// initialiser runs first); the registry has no lock, so registering must not overlap with any
// other use of it.
void RegisterType(const Common::String& type_name, DeclarationBuilder builder);
// A copy of the registry, in name order; empty when nothing was registered. Safe from any
// number of threads once registration is over.
RegisteredTypes GetRegisteredTypes();

// A type name from an 8-bit literal: each byte becomes one code unit of its value, without
// UTF-8 decoding; null gives the empty name.
Common::String MakeTypeName(const char* literal);

}  // namespace Lyx
