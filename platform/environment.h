// Environment variables and the program's own path.
#ifndef PLATFORM_ENVIRONMENT_H_
#define PLATFORM_ENVIRONMENT_H_

#include <string>
#include <string_view>

namespace platform {

// The value of an environment variable; empty when it is not set.
std::string GetEnvironment(std::string_view name);

// The absolute path of the running program's file.
std::string OwnPath();

}  // namespace platform

#endif  // PLATFORM_ENVIRONMENT_H_
