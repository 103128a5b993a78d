#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera_gate.hpp"
#include "navigation_policy.hpp"
#include "reply.hpp"

namespace mentorvale {

// One page call as the shell delivers it to the dispatcher.
struct CommandRequest {
    std::string name;
    nlohmann::json args;  // the page's arguments object
    Reply reply;
};

struct CredentialResult {
    bool ok = true;
    std::optional<std::string> value;  // credential_get: the stored text, or nullopt if none
    std::string error;
};

// The desktop's protected credential store. Calls answer through the callback, possibly
// later on the main loop.
class CredentialStore {
  public:
    using Callback = std::function<void(CredentialResult)>;
    virtual ~CredentialStore() = default;
    virtual void get(const std::string& name, Callback done) = 0;
    virtual void set(const std::string& name, const std::string& value, Callback done) = 0;
    virtual void remove(const std::string& name, Callback done) = 0;
};

// Starts a program from PATH without waiting; answers 0 or an errno.
using Spawner =
    std::function<int(const std::string& program, const std::vector<std::string>& args)>;

struct CommandServices {
    Spawner spawn;
    CredentialStore* credentials = nullptr;  // null: the credential commands fail
    // The limit that every command starting the desktop's opener keeps to; null: no limit.
    OpenerRateLimit* opener_limit = nullptr;
    // The window's camera requests; null: the camera is never opened.
    CameraGate* camera = nullptr;
};

inline constexpr std::string_view kInsecureLinkText =
    "Only secure HTTPS links can be opened externally.";
inline constexpr std::string_view kBrowserFailurePrefix = "Could not open the browser: ";
inline constexpr std::string_view kUrlOpener = "xdg-open";
inline constexpr std::string_view kNotAHandlerAddressText =
    "Only mail (mailto:) and telephone (tel:) addresses can be handed to the desktop.";
inline constexpr std::string_view kHandlerFailurePrefix =
    "Could not hand the address to the desktop: ";
inline constexpr std::string_view kOpenerBusyText =
    "An address was handed to the desktop less than a second ago; try again in a moment.";

// The text a call gets when an argument is missing or has the wrong type.
std::string argument_error_text(std::string_view command, std::string_view argument,
                                std::string_view reason);

// Hands a secure web address, or a plain http one to this computer itself (where the local
// backend serves its pages and files), to the desktop's URL opener. nullopt on success, else the
// error.
std::optional<std::string> open_external_url(std::string_view url, const Spawner& spawn);

// Hands a mail or telephone address to the desktop's URL opener, checked as the navigation policy
// checks the top frame's. Only the top frame holds the run's key, so this is how the application
// hands on its own addresses. nullopt on success, else the error.
std::optional<std::string> open_handler_url(std::string_view url, const Spawner& spawn);

// The host's command handler. Takes the request; answers whether it handled it. A request it
// does not handle is released unanswered (the shell then answers it).
bool dispatch_command(CommandRequest request, const CommandServices& services);

}  // namespace mentorvale
