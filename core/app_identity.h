#pragma once

#include <string_view>

// The application's identity, compiled in.
namespace orivex::identity {

inline constexpr std::string_view kProductName = "Orivex Studio";
inline constexpr std::string_view kExecutableName = "orivex-studio";
inline constexpr std::string_view kPackageName = "vistrel-studio";
inline constexpr std::string_view kAppIdentifier = "com.orivexstudio.studio";
inline constexpr std::string_view kVersion = "1.3.4";
inline constexpr std::string_view kDescription = "Offline-first virtual tour and VR experience builder";

// The operating system this binary was built for.
#ifdef _WIN32
inline constexpr std::string_view kPlatform = "windows";
#else
inline constexpr std::string_view kPlatform = "linux";
#endif

}  // namespace orivex::identity
