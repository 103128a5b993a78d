// Crash reports from the app, taken with or without a session.
#include "api.hpp"
#include "json_body.hpp"
#include "routes/auth.hpp"
#include "routes/routes.hpp"

namespace {

Reply crash_report(App& app, const Request& r) {
    const json b = parse_object(r.body);
    json report{{"message", cut(require_string(b, "message"), 500)}};
    const std::pair<const char*, std::size_t> texts[] = {
        {"stack", 6000},  {"componentStack", 4000}, {"source", 40},    {"screen", 200},
        {"platform", 40}, {"osVersion", 100},       {"appVersion", 40}};
    for (const auto& [field, max] : texts) {
        const auto v = optional_string(b, field);
        report[field] = v ? json(cut(*v, max)) : json(nullptr);
    }
    report["fatal"] = optional_bool(b, "fatal").value_or(false);
    auto c = app.pool.acquire();
    // A report is taken with or without a session; an unusable token is not an error here.
    const auto caller = optional_caller(app, *c, r);
    db::execute(*c,
                "INSERT INTO crash_reports (account_id, device_id, received_at, report) VALUES (?, "
                "?, ?, ?)",
                {caller ? db::Value(caller->account_id) : db::Value(nullptr),
                 cut(r.header("x-device-id"), 100), app.clock.now_ms(), report.dump()});
    return json_reply(json{{"message", "Report received."}}, 201);
}

}  // namespace

void add_crash_report_routes(Router& r) {
    r.add("POST", "/crash-reports", crash_report);
}
