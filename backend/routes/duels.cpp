// Duels: presence beats, and how many accounts are online.
#include "api.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"
#include "timeutil.hpp"

namespace {

constexpr std::int64_t kOnlineWindowMs = 20000;

Reply presence(App& app, const Request& r) {
    auto c = app.pool.acquire();
    const Caller caller = require_caller(app, *c, r);
    const json b = parse_object(r.body);
    const std::string status = require_string(b, "status");
    if (status != "available" && status != "busy") {
        throw ApiError(400, "status must be \"available\" or \"busy\"", "VALIDATION_ERROR");
    }
    const auto now = app.clock.now_ms();
    db::execute(*c,
                "INSERT INTO presence (account_id, status, beat_at) VALUES (?, ?, ?) "
                "ON CONFLICT (account_id) DO UPDATE SET status = excluded.status, "
                "beat_at = excluded.beat_at",
                {caller.account_id, status, now});
    std::int64_t online = 0;
    db::for_each(*c, "SELECT COUNT(*) FROM presence WHERE beat_at >= ?", {now - kOnlineWindowMs},
                 [&](const db::Statement& st) { online = st.integer(0); });
    return json_reply(json{{"online", online}, {"serverNow", iso_time(now)}});
}

}  // namespace

void add_duels_routes(Router& r) {
    r.add("POST", "/duels/presence", presence);
}
