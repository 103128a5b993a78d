#include "config.hpp"

#include <charconv>
#include <stdexcept>

namespace mentorvale {

namespace {

bool parse_number(std::string_view text, unsigned& out) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

bool valid_identifiers(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot - start);
        if (part.empty()) {
            return false;
        }
        for (char c : part) {
            const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                            (c >= 'A' && c <= 'Z') || c == '-';
            if (!ok) {
                return false;
            }
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

// Enough of a URL check for the built-in development address: http(s), a host, a port.
bool valid_dev_url(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else {
        return false;
    }
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    const std::size_t colon = authority.rfind(':');
    if (authority.empty() || colon == 0) {
        return false;
    }
    if (colon != std::string_view::npos) {
        unsigned port = 0;
        if (!parse_number(authority.substr(colon + 1), port) || port == 0 || port > 65535) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion v;
    const std::size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        if (!valid_identifiers(v.build)) {
            return std::nullopt;
        }
        text = text.substr(0, plus);
    }
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        v.pre_release = std::string(text.substr(dash + 1));
        if (!valid_identifiers(v.pre_release)) {
            return std::nullopt;
        }
        text = text.substr(0, dash);
    }
    const std::size_t d1 = text.find('.');
    const std::size_t d2 = d1 == std::string_view::npos ? d1 : text.find('.', d1 + 1);
    if (d2 == std::string_view::npos || text.find('.', d2 + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    if (!parse_number(text.substr(0, d1), v.major) ||
        !parse_number(text.substr(d1 + 1, d2 - d1 - 1), v.minor) ||
        !parse_number(text.substr(d2 + 1), v.patch)) {
        return std::nullopt;
    }
    return v;
}

AppContext build_context(const AssetSet& assets) {
    AppContext context;

    context.identity.product_name = "Mentorvale";
    context.identity.identifier = "com.mentorvale.desktop";
    context.identity.version_text = "1.1.0";
    const auto version = parse_semantic_version(context.identity.version_text);
    if (!version) {
        throw std::runtime_error("the built-in version \"" + context.identity.version_text +
                                 "\" is not a semantic version");
    }
    context.identity.version = *version;
    context.identity.description = "Mentorvale for Windows, macOS and Linux";
    context.identity.package_name = "mentorvale-desktop";

    context.window.label = "main";
    context.window.create_at_start = true;
    context.window.page = "index.html";
    context.window.title = "Mentorvale";
    context.window.width = 1280;
    context.window.height = 820;
    context.window.min_width = 1024;
    context.window.min_height = 640;
    context.window.centred = true;
    context.window.resizable = true;

    context.build.frontend_dist = "../dist";
    context.build.dev_url = "http://localhost:8081";
    if (!valid_dev_url(context.build.dev_url)) {
        throw std::runtime_error("the built-in development address \"" + context.build.dev_url +
                                 "\" does not parse");
    }
    context.build.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"};

    context.catalogue = default_permission_catalogue();
    // The camera goes to the top frame of the application's own page alone, for photos of notes;
    // never the microphone or the screen (camera_gate.hpp).
    context.capabilities = {Capability{
        .identifier = "default",
        .windows = {"main"},
        .local_pages_only = true,
        .permissions = {"core:default", "core:camera:default"},
    }};
    context.assets = &assets;
    return context;
}

}  // namespace mentorvale
