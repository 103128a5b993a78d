/*
 * Builds the single Router the backend serves by passing it to each path family's registration
 * function in turn. Each function adds its own routes to the shared router, and the filled router
 * is returned by value.
 */
#include "routes/routes.hpp"

Router build_router() {
    Router r;
    add_auth_routes(r);
    add_profile_routes(r);
    add_questions_routes(r);
    add_quiz_routes(r);
    add_admission_routes(r);
    add_stats_routes(r);
    add_activity_routes(r);
    add_duels_routes(r);
    add_vale_routes(r);
    add_crash_report_routes(r);
    add_settings_routes(r);
    add_banner_routes(r);
    add_challenge_routes(r);
    add_notification_routes(r);
    add_study_group_routes(r);
    add_referral_routes(r);
    add_library_routes(r);
    add_video_routes(r);
    add_ai_quiz_routes(r);
    add_games_routes(r);
    add_leaderboard_routes(r);
    add_legal_routes(r);
    return r;
}
