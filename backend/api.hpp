// The transport-free core of the server: requests, replies, errors, routing and the context
// that every handler receives. The socket layer (http_server) only converts to and from these.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "crypto.hpp"
#include "settings.hpp"
#include "store/database.hpp"

struct Bank;
struct Mailbox;

using json = nlohmann::json;

struct Request {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::map<std::string, std::string> params;  // filled by the router
    // The network address the request came from, as the socket says: never from a header.
    std::string peer;

    std::string header(const std::string& lower_name) const;
    std::optional<std::string> query_value(const std::string& name) const;
};

struct Reply {
    int status = 200;
    json body = json::object();
    // Set for non-JSON content (the bank's pictures).
    std::string raw;
    // Set for a JSON body already printed; written as it is, in place of `body`.
    std::string json_text;
    std::string content_type = "application/json";
    // More header fields of the reply (Retry-After).
    std::vector<std::pair<std::string, std::string>> headers;
};

// A failure answered to the caller: status outside 2xx, `message` and an optional `code`.
// The message is what the student reads; `field`, when set, names the request field that was
// refused (as the request spells it), for the app and for whoever reads the reply.
struct ApiError : std::runtime_error {
    ApiError(int status, std::string message, std::string code = {}, std::string field = {})
        : std::runtime_error(std::move(message)),
          status(status),
          code(std::move(code)),
          field(std::move(field)) {}
    int status;
    std::string code;
    std::string field;
};

struct Clock {
    std::function<std::int64_t()> now_ms;
};

// One message of a conversation sent to a chat-completions service: role "system", "user" or
// "assistant".
struct ChatTurn {
    std::string role;
    std::string content;
};
// Sends a conversation to the chat service and answers its reply; none when the service failed
// (unreachable, an error status, a reply without text).
using ChatService = std::function<std::optional<std::string>(const std::vector<ChatTurn>&)>;
struct ChatServiceName {
    std::string host;  // with its port when the address gives one
    std::string model;
};

class AddressPace;
class NoteJobs;
class PhotoReaders;
namespace bot {
class Lexicon;
}  // namespace bot
namespace db {
class InsertLog;
}

// What every handler can reach. Owned by main (or a test fixture), shared read-only.
struct App {
    db::Pool& pool;
    const Bank& bank;
    const Mailbox& mailbox;
    crypto::HashCost hash_cost;
    Clock clock;
    std::string report_number;  // digits only, checked by the settings
    // The secret that one-time codes are hashed with; it lives in a file beside the database,
    // never in it.
    std::string code_key;
    // The exam countdown the app shows (--exam-at, --countdown-style); no exam time turns it off.
    std::optional<std::int64_t> exam_at_ms;
    std::string countdown_style = "tiles";
    // The support contact the app shows (--support-*).
    SupportContact support;
    // The referral programme's partner site (--partner-portal-url), without a trailing "/".
    std::string partner_portal_url;
    // Whether /video-subjects/:id/library answers (--no-video-library makes it 404).
    bool video_library = true;
    // The chat-completions service the study bot forwards conversations to (--chat-url); unset
    // when none is configured, and then it answers from its own search.
    ChatService chat = nullptr;
    // How students are told of that service (/settings/ai-service): its host and model, never
    // its key. Set with `chat`.
    ChatServiceName chat_name;
    // The worker that reads uploaded PDFs into quizzes (routes/ai_quiz).
    NoteJobs* note_jobs = nullptr;
    // Where photos of notes wait to be read (routes/ai_quiz).
    PhotoReaders* photo_readers = nullptr;
    // The parts of speech the question builder goes by (routes/ai_quiz); none: the notes alone.
    const bot::Lexicon* lexicon = nullptr;
    // Where a started quiz is kept until it is in the database (routes/quiz); without it a start
    // writes its quiz itself.
    db::InsertLog* quiz_starts = nullptr;
    // Wrong passwords by network address, which pace that address's sign-ins (routes/auth).
    AddressPace* sign_in_pace = nullptr;
};

using Handler = std::function<Reply(App&, const Request&)>;

// What a route takes as a request body. A body must be JSON (Content-Type application/json),
// so that a plain cross-site form, which cannot send that type without the page's consent,
// cannot change anything; a route that takes uploads also takes multipart/form-data.
enum class Takes { json, json_or_upload };

class Router {
  public:
    // Pattern segments beginning with ':' capture a path parameter.
    void add(std::string method, std::string pattern, Handler handler, Takes takes = Takes::json);
    Reply dispatch(App& app, Request request) const;

  private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;
        Handler handler;
        Takes takes;
    };
    std::vector<Route> routes_;
};

// Storage that failed under a request (a full disk, a file-size limit): 503, with the seconds
// after which to try again. What the request would have written was not kept.
inline constexpr const char* kStorageUnavailable =
    "Mentorvale's server can't save anything just now, so this wasn't saved. What you saved "
    "before is safe. Please try again in a few minutes.";
inline constexpr int kStorageRetrySeconds = 120;
Reply storage_unavailable();

// A body in a form the server does not take (415): only an old or broken app sends one.
inline constexpr const char* kUnreadableForm =
    "Mentorvale sent this in a form the server can't read. Please update the app and try again.";

Reply json_reply(json body, int status = 200);
Reply error_reply(int status, const std::string& message, const std::string& code = {},
                  const std::string& field = {});
