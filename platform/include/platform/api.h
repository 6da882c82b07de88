// Marks what the host process gives the module: declared here, defined by the host.
#pragma once

// Functions and types of the host keep default visibility, so a module built with hidden
// visibility still binds to the host's definitions when it is loaded.
#define PLATFORM_API __attribute__((visibility("default")))
