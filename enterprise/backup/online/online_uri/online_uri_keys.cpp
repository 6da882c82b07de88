// The vocabulary of online storage URIs.
#include "enterprise/backup/online/online_uri/online_uri_keys.h"

namespace OnlineUri {

const Common::String kProviderKey = u"provider";
const Common::String kStorageKey = u"storage";
const Common::String kAccountKey = u"account";
const Common::String kComputerKey = u"computer";
const Common::String kStreamKey = u"stream";
const Common::String kSliceOffsetKey = u"slice_offset";
const Common::String kAuthProtoVersionKey = u"authProtoVersion";
const Common::String kDefaultEndpointsProtocolKey = u"default_endpoints_protocol";
const Common::String kEndpointSuffixKey = u"endpoint_suffix";
const Common::String kContainerKey = u"container";
const Common::String kBlobEndpointKey = u"blob_endpoint";
const Common::String kAccessTierKey = u"access_tier";
const Common::String kBucketKey = u"bucket";
const Common::String kRegionKey = u"region";
const Common::String kEndpointKey = u"endpoint";
const Common::String kPathKey = u"path";
const Common::String kStorageClassKey = u"storage_class";
const Common::String kS3SubtypeKey = u"s3_subtype";
const Common::String kS3AuthFlavourKey = u"s3_auth_flavour";
const Common::String kCertVerifyKey = u"cert_verify";
const Common::String kConnectionIdKey = u"connection_id";
const Common::String kVaultIdKey = u"vault_id";

const Common::String kBrimtelProvider = u"Brimtel";
const Common::String kMicrosoftAzureProvider = u"MicrosoftAzure";
const Common::String kGoogleProvider = u"Google";
const Common::String kAmazonS3Provider = u"AmazonS3";
const Common::String kS3CompatibleProvider = u"S3Compatible";

const Common::String kZero = u"0";
const Common::String kOne = u"1";
const Common::String kSlash = u"/";
const Common::String kHttpProtocol = u"http";
const Common::String kDefaultAzureEndpointSuffix = u"core.windows.net";

}  // namespace OnlineUri
