// Tests of the location manager stand-in: answers from its table, its error switch and the
// lookups it records.
#include "platform/location_manager_standin.h"

#include <gtest/gtest.h>

#include "core/common/error_record.h"

namespace {

LocationManagement::LocationDescription Location(const char16_t* storage_uri) {
  LocationManagement::LocationDescription location;
  location.StorageUri = storage_uri;
  return location;
}

// Reduces the answers to their storage URIs, so that one comparison checks number, order and
// content together.
std::vector<Common::String> StorageUris(const std::vector<LocationManagement::LocationDescription>& locations) {
  std::vector<Common::String> uris;
  for (const auto& location : locations) uris.push_back(location.StorageUri);
  return uris;
}

TEST(LocationManagerStandin, AnswersEachUriFromItsTableInOrder) {
  PlatformStandin::LocationManagerStandin standin;
  standin.AddLocation(u"yuq:/A", Location(u"smb://h/one"));
  standin.AddLocation(u"yuq:/B", Location(u"smb://h/two"));
  standin.AddLocation(u"yuq:/A", Location(u"smb://h/three"));
  std::vector<LocationManagement::LocationDescription> found;
  // The answer follows the order of the request, then the order of adding: B gives "two", then A's
  // rows give "one" and "three". Although the request holds both yuq:/a and yuq:/A, those rows
  // appear just once.
  EXPECT_TRUE(standin.FindLocationsByUri({u"yuq:/B", u"yuq:/a", u"yuq:/A"}, {}, found).IsSuccess());
  EXPECT_EQ(StorageUris(found), (std::vector<Common::String>{u"smb://h/two", u"smb://h/one", u"smb://h/three"}));
}

TEST(LocationManagerStandin, AFailureAppendsNothingAndCodeZeroStillAnswers) {
  // An error that has a record but whose code is 0, unlike plain success, which has no record at
  // all. It is static so that it outlives every error that points to it.
  static Common::ErrorRecord zero = {1,       0,       nullptr, &Common::kPlainErrorRecordKind, 0,
                                     nullptr, nullptr, 0,       sizeof(Common::ErrorRecord)};
  PlatformStandin::LocationManagerStandin standin;
  standin.AddLocation(u"yuq:/A", Location(u"smb://h/one"));

  standin.FailWith(Common::Error(0x00fc0031, "down", COMMON_ERROR_LOCATION()));
  std::vector<LocationManagement::LocationDescription> found;
  EXPECT_EQ(standin.FindLocationsByUri({u"yuq:/A"}, {}, found).GetCode(), 0x00fc0031u);
  EXPECT_TRUE(found.empty());

  // With code 0 the lookup both answers and reports: the caller gets this very record back as the
  // head, and the location is appended to the list the failed lookup left empty.
  standin.FailWith(Common::Error(&zero));
  const Common::Error answer = standin.FindLocationsByUri({u"yuq:/A"}, {}, found);
  EXPECT_EQ(answer.GetHead(), &zero);
  EXPECT_EQ(StorageUris(found), (std::vector<Common::String>{u"smb://h/one"}));

  standin.StopFailing();
  // The list still holds the location of the previous lookup; without clearing it, the count of 1
  // would not speak for this lookup alone.
  found.clear();
  EXPECT_EQ(standin.FindLocationsByUri({u"yuq:/A"}, {}, found).GetHead(), nullptr);
  EXPECT_EQ(found.size(), 1u);
}

TEST(LocationManagerStandin, RecordsEveryLookup) {
  PlatformStandin::LocationManagerStandin standin;
  LocationManagement::LocationLookupOptions options;
  options.MatchUri = true;
  options.UriComparison = 2;
  std::vector<LocationManagement::LocationDescription> found;
  (void)standin.FindLocationsByUri({u"yuq:/A"}, options, found);
  (void)standin.FindLocationsByUri({u"yuq:/B", u"yuq:/C"}, {}, found);
  const auto lookups = standin.Lookups();
  ASSERT_EQ(lookups.size(), 2u);
  EXPECT_EQ(lookups[0].uris, (std::vector<Common::String>{u"yuq:/A"}));
  EXPECT_TRUE(lookups[0].options.MatchUri);
  EXPECT_EQ(lookups[0].options.UriComparison, 2u);
  EXPECT_EQ(lookups[1].uris, (std::vector<Common::String>{u"yuq:/B", u"yuq:/C"}));
  // The second call passed default options, so a record that shared or carried over the first
  // call's options would show true here.
  EXPECT_FALSE(lookups[1].options.MatchUri);
}

TEST(LocationManagerStandin, QueriesAnswerFromTheirTableAndFailOnASwitch) {
  PlatformStandin::LocationManagerStandin standin;
  LocationManagement::LocationDescription described;
  described.HostName = u"eu1.example.com";
  described.Kind = LocationManagement::LocationKind::ONLINE_LOCATION;
  described.StorageUri = u"omvx:/online?a=1";
  // The key and the described StorageUri differ on purpose: asking for omvx:/online returns a
  // record whose URI ends in ?a=1, so the answer is seen to come from the table and not from the
  // request.
  standin.DescribeLocation(u"omvx:/online", described);

  LocationManagement::LocationDescription location;
  EXPECT_TRUE(standin.GetLocationByUri(u"omvx:/online", {u"u", u"p"}, true, location).IsSuccess());
  EXPECT_EQ(location.HostName, u"eu1.example.com");
  EXPECT_EQ(location.Kind, LocationManagement::LocationKind::ONLINE_LOCATION);

  LocationManagement::LocationDescription untouched;
  // A URI without a description gives this code, and the caller's record keeps its empty host
  // name.
  EXPECT_EQ(standin.GetLocationByUri(u"omvx:/other", {}, false, untouched).GetCode(), 0x00A5000Eu);
  EXPECT_TRUE(untouched.HostName.empty());

  // A failure of code 0 still answers; another leaves the record as it came.
  static Common::ErrorRecord zero = {1,       0,       nullptr, &Common::kPlainErrorRecordKind, 0,
                                     nullptr, nullptr, 0,       sizeof(Common::ErrorRecord)};
  standin.FailQueriesWith(Common::Error(&zero));
  LocationManagement::LocationDescription noted;
  const Common::Error note = standin.GetLocationByUri(u"omvx:/online", {}, false, noted);
  EXPECT_EQ(note.GetCode(), 0u);
  // The code alone cannot tell this note from success, since both give 0; the non-null head does.
  EXPECT_NE(note.GetHead(), nullptr);
  EXPECT_EQ(noted.StorageUri, u"omvx:/online?a=1");
  standin.FailQueriesWith(Common::Error(0x00A50001, u"refused", COMMON_ERROR_LOCATION()));
  LocationManagement::LocationDescription refused;
  EXPECT_EQ(standin.GetLocationByUri(u"omvx:/online", {}, false, refused).GetCode(), 0x00A50001u);
  EXPECT_TRUE(refused.StorageUri.empty());

  const auto queries = standin.Queries();
  // Every query is recorded whatever its outcome: the described one, the unknown one, the one with
  // code 0 and the refused one make 4.
  ASSERT_EQ(queries.size(), 4u);
  EXPECT_EQ(queries[0].credentials.Password, u"p");
  EXPECT_TRUE(queries[0].flag);
  EXPECT_EQ(queries[1].uri, u"omvx:/other");
  // Queries do not show up among the list lookups.
  EXPECT_TRUE(standin.Lookups().empty());
}

}  // namespace
