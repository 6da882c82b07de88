// The arguments and answers of the archive validation, re-index and media ejection commands.
//
//   NRV::PrepareValidationArgument argument(factory);
//   argument.SetLocationCredentials({u"user", u"secret"});   // the logon's unit under "Root"
//   NRV::EjectMediaForSlices::Request eject(factory);
//   eject.SetSlicesUri({u"file:///a.tib"});                   // "Root" { "vector" { "item"... } }
//
// The validation argument's "ArchivePassword" carries "Obscured": it holds obscured text only
// and has no setter. The re-index request's password is plain text. Objects and their unit
// trees are used by one thread at a time; DefaultValue from any thread.
#pragma once
#include <vector>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/declared_record.h"
#include "enterprise/managers/access/logon.h"

namespace NRV {

// No fields.
class PrepareValidationProxyResponse : public Lyx::DeclaredRecord<PrepareValidationProxyResponse, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"PlanID", "ArchiveName", "ArchivePassword" (obscured), "OwnerID", "LocationUri",
// "LocationCredentials" (logon), "ValidateLastSliceOnly", "SpeedLimit" (speed record, Mode 0
// and Value 100), "ArchiveCredentialsId" (logon), "ForceAutoRepair"}.
class PrepareValidationArgument : public Lyx::DeclaredRecord<PrepareValidationArgument, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  void SetPlanID(const Common::Guid& value);
  void SetArchiveName(const Common::String& value);
  void SetOwnerID(const Common::Guid& value);
  void SetLocationUri(const Common::String& value);
  // A logon field becomes the logon's unit, keeping the old unit's traits but "IsEmpty" and
  // "ptr_mark"; on a failure it keeps its unit. The "Nil" mark goes.
  void SetLocationCredentials(const AccessManagement::Logon& value);
  void SetValidateLastSliceOnly(const bool& value);
  void SetArchiveCredentialsId(const AccessManagement::Logon& value);
};

namespace ReindexArchiveCommand {

// {"ArchivePassword" (plain text), "LocationCredentials" (logon)}.
class Request : public Lyx::DeclaredRecord<Request, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  void SetArchivePassword(const Common::String& value);
  void SetLocationCredentials(const AccessManagement::Logon& value);
};

// The request's fields, then "ArchiveUri".
class UriSpecifiedRequest : public Lyx::DeclaredRecord<UriSpecifiedRequest, Request> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  void SetArchiveUri(const Common::String& value);
};

// The request's fields, then "LocationUri" and "ArchiveName".
class NameSpecifiedRequest : public Lyx::DeclaredRecord<NameSpecifiedRequest, Request> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"Archive": the archive description's unit}.
class Response : public Lyx::DeclaredRecord<Response, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace ReindexArchiveCommand

namespace EjectMediaForSlices {

// {"SlicesUri" (texts), "Credentials" (logon)}.
class Request : public Lyx::DeclaredRecord<Request, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // The field becomes the list's unit, as a logon's does.
  void SetSlicesUri(const std::vector<Common::String>& value);
  void SetCredentials(const AccessManagement::Logon& value);
};

}  // namespace EjectMediaForSlices

}  // namespace NRV
