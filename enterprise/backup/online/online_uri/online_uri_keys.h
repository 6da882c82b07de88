// The vocabulary of online storage URIs: query keys, provider values and the fixed values
// their readers and builders share. Built when the module loads; read-only afterwards.
#pragma once
#include "core/common/string.h"

namespace OnlineUri {

// Query keys, compared exactly.
extern const Common::String kProviderKey;                  // "provider"
extern const Common::String kStorageKey;                   // "storage"
extern const Common::String kAccountKey;                   // "account"
extern const Common::String kComputerKey;                  // "computer"
extern const Common::String kStreamKey;                    // "stream"
extern const Common::String kSliceOffsetKey;               // "slice_offset"
extern const Common::String kAuthProtoVersionKey;          // "authProtoVersion"
extern const Common::String kDefaultEndpointsProtocolKey;  // "default_endpoints_protocol"
extern const Common::String kEndpointSuffixKey;            // "endpoint_suffix"
extern const Common::String kContainerKey;                 // "container"
extern const Common::String kBlobEndpointKey;              // "blob_endpoint"
extern const Common::String kAccessTierKey;                // "access_tier"
extern const Common::String kBucketKey;                    // "bucket"
extern const Common::String kRegionKey;                    // "region"
extern const Common::String kEndpointKey;                  // "endpoint"
extern const Common::String kPathKey;                      // "path"
extern const Common::String kStorageClassKey;              // "storage_class"
extern const Common::String kS3SubtypeKey;                 // "s3_subtype"
extern const Common::String kS3AuthFlavourKey;             // "s3_auth_flavour"
extern const Common::String kCertVerifyKey;                // "cert_verify"
extern const Common::String kConnectionIdKey;              // "connection_id"
extern const Common::String kVaultIdKey;                   // "vault_id"

// Values of the "provider" key, compared exactly.
extern const Common::String kBrimtelProvider;         // "Brimtel"
extern const Common::String kMicrosoftAzureProvider;  // "MicrosoftAzure"
extern const Common::String kGoogleProvider;          // "Google"
extern const Common::String kAmazonS3Provider;        // "AmazonS3"
extern const Common::String kS3CompatibleProvider;    // "S3Compatible"

extern const Common::String kZero;   // "0"
extern const Common::String kOne;    // "1"
extern const Common::String kSlash;  // "/", the default path inside a bucket
// The value "default_endpoints_protocol" must have to select plain HTTP.
extern const Common::String kHttpProtocol;  // "http"
// The domain suffix of the storage endpoints that an Azure location has when none is given.
extern const Common::String kDefaultAzureEndpointSuffix;

}  // namespace OnlineUri
