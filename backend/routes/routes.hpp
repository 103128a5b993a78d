// Every route of the backend, one file per path family.
#pragma once

#include <filesystem>
#include <memory>

#include "api.hpp"
#include "store/insert_log.hpp"

Router build_router();

// The log through which started quizzes reach the database (routes/quiz), in files beside the
// database file. Quizzes an earlier run answered for but had not stored yet are stored first.
std::unique_ptr<db::InsertLog> open_quiz_start_log(db::Pool& pool,
                                                   const std::filesystem::path& database);

// The answer to a subject id that names none, wherever a route takes one.
inline constexpr const char* kNoSuchSubject = "We couldn't find that subject.";

void add_auth_routes(Router& r);
void add_profile_routes(Router& r);
void add_questions_routes(Router& r);
void add_quiz_routes(Router& r);
void add_admission_routes(Router& r);
void add_stats_routes(Router& r);
void add_activity_routes(Router& r);
void add_duels_routes(Router& r);
void add_vale_routes(Router& r);
void add_crash_report_routes(Router& r);
void add_settings_routes(Router& r);
void add_banner_routes(Router& r);
void add_challenge_routes(Router& r);
void add_notification_routes(Router& r);
void add_study_group_routes(Router& r);
void add_referral_routes(Router& r);
void add_library_routes(Router& r);
void add_video_routes(Router& r);
void add_ai_quiz_routes(Router& r);
void add_games_routes(Router& r);
void add_leaderboard_routes(Router& r);
void add_legal_routes(Router& r);
