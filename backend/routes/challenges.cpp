// The weekly challenge. The stand-in runs none yet, so the current one is always none.
#include "api.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"

namespace {

Reply current_challenge(App& app, const Request& r) {
    auto c = app.pool.acquire();
    require_caller(app, *c, r);
    return json_reply(json{{"challenge", nullptr}, {"mine", nullptr}});
}

}  // namespace

void add_challenge_routes(Router& r) {
    r.add("GET", "/challenges/current", current_challenge);
}
