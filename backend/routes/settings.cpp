// The remote settings the app reads: the desktop release, the question-report chat number, the
// exam countdown, the support contact and who answers the study bot.
#include "api.hpp"
#include "routes/routes.hpp"
#include "timeutil.hpp"

namespace {

Reply desktop_release(App&, const Request&) {
    // No installer is published by the stand-in, so the update card never shows.
    return json_reply(json{{"enabled", false}, {"version", "1.1.0"}, {"downloadUrl", ""}});
}

Reply question_reports(App& app, const Request&) {
    return json_reply(json{{"whatsappNumber", app.report_number}});
}
// The exam date is a setting of the stand-in (made up by default). No start of the preparation
// road and no messages of its own: the app then uses its defaults.
Reply jamb_countdown(App& app, const Request&) {
    return json_reply(
        json{{"enabled", app.exam_at_ms.has_value()},
             {"examAt", app.exam_at_ms ? json(iso_time(*app.exam_at_ms)) : json(nullptr)},
             {"startAt", nullptr},
             {"label", "UTME"},
             {"style", app.countdown_style},
             {"messages", nullptr},
             {"serverNow", iso_time(app.clock.now_ms())}});
}

// No WhatsApp address of its own: the app builds the click-to-chat address from the number.
Reply support_contact(App& app, const Request&) {
    return json_reply(json{{"whatsappNumber", app.support.whatsapp_number},
                           {"whatsappUrl", nullptr},
                           {"email", app.support.email},
                           {"hours", app.support.hours}});
}

// Who answers the study bot, so that the app's consent names it: the chat service that chat
// messages (with the stored conversation before them) go to, or null when the server answers
// everything itself. Nothing else a student gives the bot ever leaves the server.
Reply ai_service(App& app, const Request&) {
    if (!app.chat) {
        return json_reply(json{{"chatService", nullptr}});
    }
    return json_reply(
        json{{"chatService", {{"host", app.chat_name.host}, {"model", app.chat_name.model}}}});
}

}  // namespace

void add_settings_routes(Router& r) {
    r.add("GET", "/settings/desktop-release", desktop_release);
    r.add("GET", "/settings/question-reports", question_reports);
    r.add("GET", "/settings/jamb-countdown", jamb_countdown);
    r.add("GET", "/settings/support", support_contact);
    r.add("GET", "/settings/ai-service", ai_service);
}
