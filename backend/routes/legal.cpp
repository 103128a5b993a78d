// The terms of use and the privacy policy, as pages a browser shows: the app's links open them
// outside the window. Their text is data (backend/seed/terms.html and privacy.html).
#include <string>

#include "api.hpp"
#include "routes/routes.hpp"
#include "seed/seed_data.hpp"

namespace {

Handler page(std::string name) {
    return [name = std::move(name)](App&, const Request&) {
        Reply out;
        out.raw = std::string(required_seed_file(name));
        out.content_type = "text/html; charset=utf-8";
        return out;
    };
}

}  // namespace

void add_legal_routes(Router& r) {
    r.add("GET", "/terms", page("terms.html"));
    r.add("GET", "/privacy", page("privacy.html"));
}
