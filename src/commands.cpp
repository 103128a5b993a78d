/*
 * Handles the page's commands that open an address with the desktop opener, or that get, set or
 * delete one of the two kept credentials. dispatch_command routes by name. Each handler reads its
 * string arguments through string_argument, which rejects the reply itself on a bad argument. The
 * handler then either answers the reply or hands a copy to the credential store's callback.
 * Opening goes through a spawner that consults the optional rate limit, and each address is
 * checked before that spawner runs.
 */
#include "commands.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace mentorvale {

namespace {

constexpr std::string_view kOpenExternalUrl = "open_external_url";
constexpr std::string_view kOpenHandlerUrl = "open_handler_url";
constexpr std::string_view kCredentialGet = "credential_get";
constexpr std::string_view kCredentialSet = "credential_set";
constexpr std::string_view kCredentialDelete = "credential_delete";

// All three number kinds read as "a number"; the default covers the library's remaining kinds.
const char* json_type_name(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

// Reads a string argument, or rejects the call naming the argument and why.
const std::string* string_argument(const CommandRequest& request, std::string_view argument) {
    const auto& args = request.args;
    const std::string key(argument);
    // An argument list that is not an object is reported as the argument being missing.
    if (!args.is_object() || !args.contains(key)) {
        request.reply.reject(argument_error_text(request.name, argument, "it is missing"));
        return nullptr;
    }
    const nlohmann::json& value = args.at(key);
    if (!value.is_string()) {
        request.reply.reject(
            argument_error_text(request.name, argument,
                                std::string("expected a string, got ") + json_type_name(value)));
        return nullptr;
    }
    // Points into request.args, so it stays valid only while the request does.
    return &value.get_ref<const std::string&>();
}

// The commands that start the desktop's opener. The address is checked first, so a bad one gets
// its own answer and leaves the interval to the next good one.
void handle_open(const CommandRequest& request, const CommandServices& services) {
    const std::string* url = string_argument(request, "url");
    if (url == nullptr) {
        return;
    }
    bool held_back = false;
    // Wraps the real spawn, so the limiter is asked only when open_external_url or
    // open_handler_url reaches the spawn, after its address check. A null limiter admits
    // everything.
    const Spawner limited = [&](const std::string& program, const std::vector<std::string>& args) {
        if (services.opener_limit != nullptr && !services.opener_limit->admit()) {
            held_back = true;
            // EBUSY only makes the call fail; held_back, not this code, selects the reply.
            return EBUSY;
        }
        return services.spawn(program, args);
    };
    const auto error = request.name == kOpenExternalUrl ? open_external_url(*url, limited)
                                                        : open_handler_url(*url, limited);
    // A held-back call answers with the busy text rather than strerror(EBUSY).
    if (held_back) {
        // Never the address: it may hold the student's own words.
        std::fprintf(stderr,
                     "mentorvale: dropped a call to %s: the desktop opener started less than a "
                     "second ago\n",
                     request.name.c_str());
        request.reply.reject(std::string(kOpenerBusyText));
    } else if (error) {
        request.reply.reject(*error);
    } else {
        request.reply.resolve();
    }
}

bool is_credential_name(std::string_view name) {
    return name == "userToken" || name == "refreshToken";
}

void handle_credential(const CommandRequest& request, const CommandServices& services) {
    const std::string* name = string_argument(request, "name");
    if (name == nullptr) {
        return;
    }
    // The name is checked before the value, so a bad name is reported even when a set call also
    // lacks its value.
    if (!is_credential_name(*name)) {
        request.reply.reject(argument_error_text(
            request.name, "name", "only \"userToken\" and \"refreshToken\" are kept"));
        return;
    }
    const std::string* value = nullptr;
    if (request.name == kCredentialSet) {
        value = string_argument(request, "value");
        if (value == nullptr) {
            return;
        }
    }
    // Checked after the arguments, so argument errors are reported even without a store.
    if (services.credentials == nullptr) {
        request.reply.reject("The desktop credential store is not available.");
        return;
    }
    // The callback captures its own copy of the reply, so it does not refer to request if the
    // store answers after this function returns.
    Reply reply = request.reply;
    auto done = [reply](CredentialResult result) {
        if (!result.ok) {
            reply.reject(result.error);
        } else if (result.value) {
            reply.resolve(*result.value);
        } else {
            reply.resolve();
        }
    };
    if (request.name == kCredentialGet) {
        services.credentials->get(*name, done);
    } else if (request.name == kCredentialSet) {
        services.credentials->set(*name, *value, done);
    } else {
        services.credentials->remove(*name, done);
    }
}

// Plain http to this computer itself, written as a page's parsed address writes it: "http://",
// one of the loopback names, an optional port of digits, then the end or "/", "?", "#" or "\"
// (which browsers read as "/"). The whole authority is matched, so "127.0.0.1.example.com" or
// "127.0.0.1@example.com" name another host and are refused.
bool is_loopback_http(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (!url.starts_with(kScheme)) {
        return false;
    }
    const std::string_view rest = url.substr(kScheme.size());
    // The authority ends at the first '/', '?', '#' or '\', or at the end of the address.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    for (const std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
        // No name in the list is a prefix of another, so the first match decides.
        if (!authority.starts_with(host)) {
            continue;
        }
        std::string_view port = authority.substr(host.size());
        if (port.empty()) {
            return true;
        }
        // Anything after the name other than a port, such as ".example.com" or "@example.com",
        // names another host.
        if (port.front() != ':') {
            return false;
        }
        port.remove_prefix(1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // Needs one to five digits, all consumed, and at most 65535: ":8080" passes, while ":",
        // ":99999" and ":80x" fail.
        return !port.empty() && port.size() <= 5 && ec == std::errc() &&
               end == port.data() + port.size() && value <= 65535;
    }
    return false;
}

}  // namespace

std::string argument_error_text(std::string_view command, std::string_view argument,
                                std::string_view reason) {
    std::string text = "Command \"";
    text += command;
    text += "\" got a bad \"";
    text += argument;
    text += "\" argument: ";
    text += reason;
    text += ".";
    return text;
}

std::optional<std::string> open_external_url(std::string_view url, const Spawner& spawn) {
    // Only https or loopback http, with no CR or LF anywhere in the address, reach the opener.
    if (!(url.starts_with("https://") || is_loopback_http(url)) ||
        url.find_first_of("\r\n") != std::string_view::npos) {
        return std::string(kInsecureLinkText);
    }
    const int rc = spawn(std::string(kUrlOpener), {std::string(url)});
    if (rc != 0) {
        // A nonzero result is read as an errno value.
        return std::string(kBrowserFailurePrefix) + std::strerror(rc);
    }
    return std::nullopt;
}

std::optional<std::string> open_handler_url(std::string_view url, const Spawner& spawn) {
    // Accepts only addresses that decide_navigation would hand to the desktop opener.
    if (decide_navigation({url, true, false}) != NavigationVerdict::hand_to_opener) {
        return std::string(kNotAHandlerAddressText);
    }
    const int rc = spawn(std::string(kUrlOpener), {std::string(url)});
    if (rc != 0) {
        return std::string(kHandlerFailurePrefix) + std::strerror(rc);
    }
    return std::nullopt;
}

bool dispatch_command(CommandRequest request, const CommandServices& services) {
    if (request.name == kOpenExternalUrl || request.name == kOpenHandlerUrl) {
        handle_open(request, services);
        return true;
    }
    if (request.name == kCredentialGet || request.name == kCredentialSet ||
        request.name == kCredentialDelete) {
        handle_credential(request, services);
        return true;
    }
    // Unknown names are left to the caller, which gets false while the reply is untouched.
    return false;
}

}  // namespace mentorvale
