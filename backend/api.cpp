/*
 * Matches requests to registered routes and builds the JSON replies that handlers and the router
 * return. Router::add splits each pattern into segments once. dispatch splits the request path the
 * same way, drops a leading "api" segment, and tries routes in the order they were added,
 * capturing ':' segments into params. A route whose path fits but whose method differs only marks
 * the path as known, so the search ends in 405 rather than 404. Before a handler runs, a non-empty
 * body must carry a media type the route takes; an ApiError thrown by the handler becomes an error
 * reply.
 */
#include "api.hpp"

#include <cctype>
#include <sstream>

std::string Request::header(const std::string& lower_name) const {
    const auto it = headers.find(lower_name);
    // A missing header reads as empty, so an absent header and an empty one look the same; the
    // name must already be lower case, as the map stores it.
    return it == headers.end() ? std::string() : it->second;
}

std::optional<std::string> Request::query_value(const std::string& name) const {
    // With a name repeated in the multimap, find gives one of its values; the others are not
    // reachable through this method.
    const auto it = query.find(name);
    if (it == query.end()) {
        return std::nullopt;
    }
    return it->second;
}

namespace {

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(path);
    // Empty pieces are dropped, so "/notes//1/" and "notes/1" both give {"notes", "1"}, and "/"
    // gives no segments at all.
    while (std::getline(in, part, '/')) {
        if (!part.empty()) {
            out.push_back(part);
        }
    }
    return out;
}

// The media type of a Content-Type value: without parameters, in lower case.
std::string media_type(const std::string& content_type) {
    // Without a ';', find gives npos and substr keeps the whole value; for example "
    // Application/JSON ;charset=UTF-8" becomes " Application/JSON ", then "application/json".
    std::string type = content_type.substr(0, content_type.find(';'));
    const auto first = type.find_first_not_of(" \t");
    const auto last = type.find_last_not_of(" \t");
    // A value of only blanks, or a missing header, gives "", which no route takes.
    type = first == std::string::npos ? "" : type.substr(first, last - first + 1);
    for (char& c : type) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return type;
}

bool body_type_taken(const Request& request, Takes takes) {
    const std::string type = media_type(request.header("content-type"));
    // The comparison is exact, so "application/jsonp" is refused while any parameters are ignored.
    return type == "application/json" ||
           (takes == Takes::json_or_upload && type == "multipart/form-data");
}

}  // namespace

void Router::add(std::string method, std::string pattern, Handler handler, Takes takes) {
    routes_.push_back(Route{std::move(method), split_path(pattern), std::move(handler), takes});
}

Reply Router::dispatch(App& app, Request request) const {
    auto segments = split_path(request.path);
    // The front end's base address may end in "/api"; both forms reach the same routes.
    if (!segments.empty() && segments.front() == "api") {
        segments.erase(segments.begin());
    }
    bool path_known = false;
    for (const auto& route : routes_) {
        // Lengths must be equal, so a pattern never matches a longer or shorter path; there is no
        // wildcard for the rest of a path.
        if (route.segments.size() != segments.size()) {
            continue;
        }
        // Captures live only for this route, so values caught before a later segment fails are
        // dropped.
        std::map<std::string, std::string> params;
        bool match = true;
        for (std::size_t i = 0; i < segments.size() && match; ++i) {
            const auto& p = route.segments[i];
            if (!p.empty() && p.front() == ':') {
                // A ':' segment accepts any value, even one equal to another route's literal, so
                // the order of add decides which route wins.
                params[p.substr(1)] = segments[i];
            } else {
                match = p == segments[i];
            }
        }
        if (!match) {
            continue;
        }
        path_known = true;
        if (route.method != request.method) {
            continue;
        }
        // Checked only after the method matches, so a wrong method gives 405 whatever its body; an
        // empty body skips the check whatever its Content-Type.
        if (!request.body.empty() && !body_type_taken(request, route.takes)) {
            return error_reply(415, kUnreadableForm, "UNSUPPORTED_MEDIA_TYPE");
        }
        // dispatch holds its own copy of the request, so params filled here never reach the
        // caller's Request.
        request.params = std::move(params);
        try {
            return route.handler(app, request);
        } catch (const ApiError& e) {
            // Only ApiError becomes a reply here; any other exception leaves dispatch to its
            // caller.
            return error_reply(e.status, e.what(), e.code, e.field);
        }
    }
    // Some route had this path but none had this method.
    if (path_known) {
        return error_reply(405, "That can't be done here. Please update Mentorvale and try again.");
    }
    return error_reply(404, "Route not found");
}

Reply storage_unavailable() {
    Reply r = error_reply(503, kStorageUnavailable, "STORAGE_UNAVAILABLE");
    r.headers.emplace_back("Retry-After", std::to_string(kStorageRetrySeconds));
    return r;
}

Reply json_reply(json body, int status) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply error_reply(int status, const std::string& message, const std::string& code,
                  const std::string& field) {
    Reply r;
    r.status = status;
    // code and field are added only when non-empty: error_reply(404, "Route not found") gives just
    // {"message":"Route not found"}.
    r.body = json{{"message", message}};
    if (!code.empty()) {
        r.body["code"] = code;
    }
    if (!field.empty()) {
        r.body["field"] = field;
    }
    return r;
}
