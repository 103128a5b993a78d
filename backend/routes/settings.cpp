// The remote settings the app reads: the desktop release and the question-report chat number.
#include "api.hpp"
#include "routes/routes.hpp"

namespace {

Reply desktop_release(App&, const Request&) {
    // No installer is published by the stand-in, so the update card never shows.
    return json_reply(json{{"enabled", false}, {"version", "1.1.0"}, {"downloadUrl", ""}});
}

Reply question_reports(App& app, const Request&) {
    return json_reply(json{{"whatsappNumber", app.report_number}});
}
}  // namespace

void add_settings_routes(Router& r) {
    r.add("GET", "/settings/desktop-release", desktop_release);
    r.add("GET", "/settings/question-reports", question_reports);
}
