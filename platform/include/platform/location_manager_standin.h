// A stand-in for the host's location manager, for tests: lookups by URI and descriptions of a
// location's kind answered from tables the test fills, errors the test may switch on, and
// every call recorded. Not part of what
// a real host gives the module. Header-only; any thread.
//
//   PlatformStandin::LocationManagerStandin locations;
//   locations.AddLocation(u"yuq:/A/B/C", {id, u"host1", kind, u"smb://fileserver/share/dir"});
//   PlatformStandin::ComponentStandin component;
//   component.Offer<LocationManagement::LocationManager>(&locations);
//   services.Register(154, &component);
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "core/common/error_location.h"
#include "platform/location_manager.h"

namespace PlatformStandin {

class LocationManagerStandin final : public LocationManagement::LocationManager {
 public:
  // One call of FindLocationsByUri as it came.
  struct Lookup {
    std::vector<Common::String> uris;
    LocationManagement::LocationLookupOptions options;
  };
  // One call of GetLocationByUri as it came.
  struct Query {
    Common::String uri;
    Common::Credentials credentials;
    bool flag;
  };
  // The code of the query's answer for a URI the second table does not hold.
  static constexpr uint32_t kUnknownLocationCode = 0x00A5000E;

  // Adds a location that holds `uri` (compared exactly), after those added before.
  void AddLocation(const Common::String& uri, const LocationManagement::LocationDescription& location) {
    std::lock_guard<std::mutex> hold(lock_);
    table_[uri].push_back(location);
  }
  // From now on every lookup returns `error`. When its head code is 0 (a record of code 0, or
  // the empty error) the table still answers; otherwise nothing is appended.
  void FailWith(const Common::Error& error) {
    std::lock_guard<std::mutex> hold(lock_);
    error_ = error;
  }
  void StopFailing() {
    std::lock_guard<std::mutex> hold(lock_);
    error_.reset();
  }
  // GetLocationByUri of `uri` (compared exactly) answers `location` from now on.
  void DescribeLocation(const Common::String& uri, const LocationManagement::LocationDescription& location) {
    std::lock_guard<std::mutex> hold(lock_);
    described_[uri] = location;
  }
  // From now on every GetLocationByUri returns `error`. When its head code is 0 the table
  // still answers; otherwise `location` is left as it came.
  void FailQueriesWith(const Common::Error& error) {
    std::lock_guard<std::mutex> hold(lock_);
    query_error_ = error;
  }
  // The location queries so far, oldest first.
  std::vector<Query> Queries() const {
    std::lock_guard<std::mutex> hold(lock_);
    return queries_;
  }
  // The lookups so far, oldest first.
  std::vector<Lookup> Lookups() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lookups_;
  }
  // Describe of `uri` (compared exactly) answers a location of `kind` whose StorageUri is
  // `uri` from now on; other URIs get kUnknownLocationCode.
  void SetKind(const Common::String& uri, LocationManagement::LocationKind kind) {
    std::lock_guard<std::mutex> hold(lock_);
    kinds_[uri] = kind;
  }
  // From now on every Describe returns `error` and leaves `location` as it came; an error
  // whose head code is 0 stops that.
  void FailDescribeWith(const Common::Error& error) {
    std::lock_guard<std::mutex> hold(lock_);
    describe_error_ = error;
  }
  // The Describe calls so far, oldest first (`flag` false).
  std::vector<Query> Describes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return describes_;
  }

  Common::Error FindLocationsByUri(const std::vector<Common::String>& uris,
                                   const LocationManagement::LocationLookupOptions& options,
                                   std::vector<LocationManagement::LocationDescription>& locations) override {
    std::lock_guard<std::mutex> hold(lock_);
    lookups_.push_back(Lookup{uris, options});
    const Common::Error answer = error_.value_or(Common::Error());
    if (answer.GetCode() != 0) return answer;
    for (const Common::String& uri : uris) {
      const auto found = table_.find(uri);
      if (found == table_.end()) continue;
      locations.insert(locations.end(), found->second.begin(), found->second.end());
    }
    return answer;
  }

  Common::Error GetLocationByUri(const Common::String& uri, const Common::Credentials& credentials, bool flag,
                                 LocationManagement::LocationDescription& location) override {
    std::lock_guard<std::mutex> hold(lock_);
    queries_.push_back(Query{uri, credentials, flag});
    if (query_error_.has_value() && query_error_->GetCode() != 0) return *query_error_;
    const auto found = described_.find(uri);
    if (found == described_.end()) {
      return Common::Error(kUnknownLocationCode, u"The location is not known.", COMMON_ERROR_LOCATION());
    }
    location = found->second;
    return query_error_.value_or(Common::Error());
  }

  Common::Error Describe(const Common::String& uri, const Common::Credentials& credentials,
                         LocationManagement::LocationDescription& location) override {
    std::lock_guard<std::mutex> hold(lock_);
    describes_.push_back(Query{uri, credentials, false});
    if (describe_error_.GetCode() != 0) return describe_error_;
    const auto found = kinds_.find(uri);
    if (found == kinds_.end()) {
      return Common::Error(kUnknownLocationCode, u"The location is not known.", COMMON_ERROR_LOCATION());
    }
    location = LocationManagement::LocationDescription{};
    location.Kind = found->second;
    location.StorageUri = uri;
    return Common::Error();
  }

 private:
  mutable std::mutex lock_;
  std::map<Common::String, std::vector<LocationManagement::LocationDescription>> table_;
  std::optional<Common::Error> error_;
  std::vector<Lookup> lookups_;
  std::map<Common::String, LocationManagement::LocationDescription> described_;
  std::optional<Common::Error> query_error_;
  std::vector<Query> queries_;
  std::map<Common::String, LocationManagement::LocationKind> kinds_;
  Common::Error describe_error_;
  std::vector<Query> describes_;
};

}  // namespace PlatformStandin
