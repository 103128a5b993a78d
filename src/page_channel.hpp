#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "config.hpp"
#include "reply.hpp"

namespace mentorvale {

struct WindowSize {
    int width = 0;
    int height = 0;
};

struct WindowPosition {
    int x = 0;
    int y = 0;
};

// What the read-only shell commands report about the window; the platform layer answers it.
class WindowQueries {
  public:
    virtual ~WindowQueries() = default;
    virtual std::string title() const = 0;
    virtual WindowSize inner_size() const = 0;
    virtual WindowSize outer_size() const = 0;
    virtual WindowPosition position() const = 0;
    virtual double scale_factor() const = 0;
    virtual bool is_maximized() const = 0;
};

inline constexpr std::string_view kForeignCallerText = "This page may not call the desktop host.";
inline constexpr std::string_view kNotAllowedText =
    "This command is not allowed by the window's permissions.";
inline constexpr std::string_view kUnknownCommandPrefix = "The desktop host has no command ";
inline constexpr std::string_view kNoCameraText = "This window cannot open the camera.";
inline constexpr std::string_view kDroppedCallText =
    "The desktop host ended the call without an answer.";

// The page interface placed in the application's top frame before its own script: it offers
// window.__MENTORVALE__.invoke(command, args) and signs every call with the run's key.
std::string page_interface_script(std::string_view run_key, std::string_view handler_name);

// A fresh random key for this run (64 hex digits).
std::string make_run_key();

// The host's handler for application commands (dispatch_command in the application).
using CommandHandler = std::function<bool(CommandRequest, const CommandServices&)>;

// Receives the page's calls for one window: checks the sender, routes shell commands through
// the permission list and application commands to dispatch_command.
class PageChannel {
  public:
    PageChannel(const AppContext& context, CommandHandler handler, CommandServices services,
                std::string run_key, std::string window_label, const WindowQueries& window);

    // `body` is the JSON text the page interface posted; `local_page` says whether the web
    // view's top document is on the application's own origin.
    void receive(std::string_view body, bool local_page, Reply reply) const;

  private:
    void answer_shell_command(const std::string& command, bool local_page,
                              const Reply& reply) const;

    const AppContext& context_;
    CommandHandler handler_;
    CommandServices services_;
    std::string run_key_;
    std::string window_label_;
    const WindowQueries& window_;
};

}  // namespace mentorvale
