/*
 * Connects the page's script to the host for one window. make_run_key draws a random key each run,
 * and page_interface_script builds the script, placed in the top frame, that signs every call with
 * that key and posts it as JSON text. PageChannel::receive parses that text and refuses anything
 * without the matching key. It then sends shell commands through the window's permission list, and
 * application commands, from the application's own page only, to the command handler. Each refusal
 * goes back through the Reply as fixed text from page_channel.hpp.
 */
#include "page_channel.hpp"

#include <sys/random.h>

#include <array>
#include <stdexcept>

#include "permissions.hpp"

namespace mentorvale {

namespace {

// Compares every byte even after a difference is found, ORing the XOR of each pair, so for equal
// lengths the time taken does not depend on where the keys differ; different lengths return at
// once.
bool same_key(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

// Shape the size commands answer with, e.g. 1280 by 820 becomes {"width":1280,"height":820}.
nlohmann::json size_json(WindowSize s) {
    return {{"width", s.width}, {"height", s.height}};
}

}  // namespace

// Asks getrandom until all 32 bytes are filled, since a call may fill fewer than asked; a negative
// return throws rather than leaving part of the key unset.
std::string make_run_key() {
    std::array<unsigned char, 32> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            throw std::runtime_error("no random source for the page key");
        }
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    // Each byte gives two lowercase hex digits, high half first, so 32 bytes give the 64-character
    // key; a byte of 167 becomes "a7".
    for (unsigned char b : bytes) {
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    return key;
}

std::string page_interface_script(std::string_view run_key, std::string_view handler_name) {
    // The key lives only in this closure. Natives are captured before any page script runs, so
    // later changes to the page's globals cannot see or redirect a call.
    std::string script = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[HANDLER];
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  // The key goes into the message as ready JSON text, never inside an object that the page's
  // own toJSON or replacer methods could be handed.
  const keyJson = KEY_JSON;
  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      if (typeof command !== 'string') {
        reject('The command name must be a text.');
        return;
      }
      let argsJson;
      try {
        argsJson = stringify(args === undefined ? {} : args);
      } catch (error) {
        reject('The command arguments cannot be sent: ' + String(error));
        return;
      }
      if (typeof argsJson !== 'string') {
        reject('The command arguments cannot be sent.');
        return;
      }
      // A string primitive is written as it is: no toJSON is looked up for it.
      const body = '{"key":' + keyJson + ',"command":' + stringify(command) + ',"args":' + argsJson + '}';
      post(body).then(
        (raw) => {
          let answer;
          try {
            answer = parse(String(raw));
          } catch (error) {
            reject('The desktop host sent an unreadable answer.');
            return;
          }
          if (answer && answer.ok === true) resolve(answer.value === undefined ? null : answer.value);
          else reject(answer && typeof answer.error === 'string' ? answer.error : 'The desktop host refused the call.');
        },
        (error) => reject(String(error && error.message ? error.message : error)),
      );
    });
  }
  Object.defineProperty(window, '__MENTORVALE__', {
    value: Object.freeze({ invoke }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
)JS";
    // Replaces the first occurrence of the token; each placeholder appears once in the script
    // above.
    const auto replace = [&script](std::string_view token, const std::string& with) {
        const std::size_t at = script.find(token);
        script.replace(at, token.size(), with);
    };
    // The handler name is written as a JSON string literal, so a name of mentorvale becomes
    // handlers["mentorvale"], quotes and escapes included.
    replace("HANDLER", nlohmann::json(std::string(handler_name)).dump());
    // The key's JSON text, itself written as a script string.
    replace("KEY_JSON", nlohmann::json(nlohmann::json(std::string(run_key)).dump()).dump());
    return script;
}

// context and window are held by reference, so both must outlive the channel; the rest are moved
// in.
PageChannel::PageChannel(const AppContext& context, CommandHandler handler,
                         CommandServices services, std::string run_key, std::string window_label,
                         const WindowQueries& window)
    : context_(context),
      handler_(std::move(handler)),
      services_(std::move(services)),
      run_key_(std::move(run_key)),
      window_label_(std::move(window_label)),
      window_(window) {}

void PageChannel::receive(std::string_view body, bool local_page, Reply reply) const {
    // Parsing without exceptions yields a discarded value for unreadable text, which is not an
    // object, so it fails the key check below with the same text as a missing key.
    const nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    // The key is checked before anything else, so a caller without it gets the same foreign-caller
    // text whatever command it names.
    if (!message.is_object() || !message.contains("key") || !message["key"].is_string() ||
        !same_key(message["key"].get_ref<const std::string&>(), run_key_)) {
        reply.reject(std::string(kForeignCallerText));
        return;
    }
    if (!message.contains("command") || !message["command"].is_string()) {
        reply.reject("The call names no command.");
        return;
    }
    const std::string& command = message["command"].get_ref<const std::string&>();
    // Shell commands are routed before the local-page test because their permission check itself
    // takes local_page into account.
    if (is_shell_command(command)) {
        answer_shell_command(command, local_page, reply);
        return;
    }
    // An application command from a top document off the application's origin is refused even with
    // the right key.
    if (!local_page) {
        reply.reject(std::string(kForeignCallerText));
        return;
    }
    // Missing args become an empty object, so the handler sees {} and reports its own argument
    // errors.
    nlohmann::json args = message.contains("args") ? message["args"] : nlohmann::json::object();
    const bool handled =
        handler_ && handler_(CommandRequest{command, std::move(args), reply}, services_);
    // A handler that is empty, or that returns false without answering, leads to the
    // unknown-command text, e.g. for a command named Open_External_Url.
    if (!handled && !reply.answered()) {
        reply.reject(std::string(kUnknownCommandPrefix) + "\"" + command + "\".");
    }
}

void PageChannel::answer_shell_command(const std::string& command, bool local_page,
                                       const Reply& reply) const {
    // The permission check comes first, so a command this shell implements is still refused when
    // the window's list does not grant it.
    if (!shell_command_allowed(context_.catalogue, context_.capabilities, window_label_, local_page,
                               command)) {
        reply.reject(std::string(kNotAllowedText));
        return;
    }
    const AppIdentity& id = context_.identity;
    if (command == "core:app|name") {
        reply.resolve(id.product_name);
    } else if (command == "core:app|identifier") {
        reply.resolve(id.identifier);
    } else if (command == "core:app|version") {
        reply.resolve(id.version_text);
    } else if (command == "core:window|title") {
        reply.resolve(window_.title());
    } else if (command == "core:window|inner_size") {
        reply.resolve(size_json(window_.inner_size()));
    } else if (command == "core:window|outer_size") {
        reply.resolve(size_json(window_.outer_size()));
    } else if (command == "core:window|position") {
        const WindowPosition p = window_.position();
        reply.resolve({{"x", p.x}, {"y", p.y}});
    } else if (command == "core:window|scale_factor") {
        reply.resolve(window_.scale_factor());
    } else if (command == "core:window|is_maximized") {
        reply.resolve(window_.is_maximized());
    } else if (command == kCameraRequestCommand) {
        if (services_.camera == nullptr) {
            reply.reject(std::string(kNoCameraText));
            return;
        }
        services_.camera->expect_request();
        reply.resolve(nullptr);
    } else {
        // Granted by a permission but not implemented by this shell.
        reply.reject(std::string(kUnknownCommandPrefix) + "\"" + command + "\".");
    }
}

}  // namespace mentorvale
