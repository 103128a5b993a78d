#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets.hpp"
#include "permissions.hpp"

namespace mentorvale {

struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    std::string pre_release;
    std::string build;
};

// Strict "MAJOR.MINOR.PATCH[-pre][+build]" without leading zeros; nullopt when it does not parse.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct AppIdentity {
    std::string product_name;
    std::string identifier;
    SemanticVersion version;
    std::string version_text;
    std::string description;
    std::string package_name;
};

struct WindowConfig {
    std::string label;
    bool create_at_start = true;
    std::string page;  // a path of the embedded asset set
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool centred = true;
    bool resizable = true;
};

struct BuildSettings {
    std::string frontend_dist;
    std::string dev_url;
    std::vector<std::string> bundle_icons;
};

// Everything the window shell runs: fixed when the host is built, nothing read at run time.
struct AppContext {
    AppIdentity identity;
    WindowConfig window;
    BuildSettings build;
    PermissionCatalogue catalogue;
    std::vector<Capability> capabilities;
    const AssetSet* assets = nullptr;
};

// The scheme the shell serves the asset set on; the page's origin is "<scheme>://localhost".
inline constexpr std::string_view kAppScheme = "mentorvale";
inline constexpr std::string_view kAppOrigin = "mentorvale://localhost";

// Builds the application context around the asset set. Throws std::runtime_error when a
// built-in value (the version or the development address) does not parse.
AppContext build_context(const AssetSet& assets);

}  // namespace mentorvale
