// Universities, courses and cut-off marks, over HTTP.
#include <set>

#include "server_fixture.hpp"

// Exercises the list filters, the courses 404 and the cut-off answers for every course of the
// first three universities.
TEST_F(ServerTest, AdmissionListsAndCutoffStatuses) {
    Res r = call("GET", "/api/admission/universities?state=Ogun");
    ASSERT_EQ(r.status, 200);
    // The seeded data holds six universities with this state, and the state filter is an exact
    // match.
    EXPECT_EQ(r.body["data"].size(), 6u);
    // With no limit, the default of 60 caps the list. With limit=500, all 99 seeded universities
    // come back, fewer than the cap.
    EXPECT_EQ(call("GET", "/api/admission/universities").body["data"].size(), 60u);
    EXPECT_EQ(call("GET", "/api/admission/universities?limit=500").body["data"].size(), 99u);
    r = call("GET", "/api/admission/universities?q=unilag");
    // Exactly one university must match, and its id then drives the courses request.
    ASSERT_EQ(r.body["data"].size(), 1u);
    const auto uni = r.body["data"][0]["id"].get<std::int64_t>();
    r = call("GET", "/api/admission/universities/" + std::to_string(uni) + "/courses");
    ASSERT_EQ(r.status, 200);
    ASSERT_FALSE(r.body["data"].empty());
    // No university has id 5000, so the handler's existence check answers 404 rather than an empty
    // list.
    EXPECT_EQ(call("GET", "/api/admission/universities/5000/courses").status, 404);

    std::set<std::string> statuses;
    auto c = backend->pool.acquire();
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    // Every course of the universities with ids 1 to 3 is asked for, so the loop reaches pairs
    // with a cut-off row and pairs without one.
    db::for_each(
        *c,
        "SELECT university_id, course_id FROM university_courses WHERE university_id "
        "<= 3",
        {}, [&](const db::Statement& st) { pairs.emplace_back(st.integer(0), st.integer(1)); });
    for (const auto& [u, k] : pairs) {
        r = call("GET", "/api/admission/cutoff?universityId=" + std::to_string(u) +
                            "&courseId=" + std::to_string(k));
        ASSERT_EQ(r.status, 200);
        const std::string status = r.body["status"];
        statuses.insert(status);
        // Every mark here is made up, and the answer says so instead of passing it as published.
        EXPECT_TRUE(r.body["data"].is_null());
        EXPECT_FALSE(r.body["meta"].value("reason", "").empty());
        // Only the unverified answer carries meta.source; the unavailable answer has no row to
        // take one from.
        if (status == "unverified") {
            EXPECT_EQ(r.body["meta"]["source"]["name"],
                      "Illustrative mark made up by the local stand-in backend; not a published "
                      "cut-off");
        }
    }
    // Both the unverified and unavailable branches must be reached, and no other status may
    // appear.
    EXPECT_EQ(statuses, (std::set<std::string>{"unverified", "unavailable"}));
    // courseId is missing, so the request is refused with 400 before the database is touched.
    EXPECT_EQ(call("GET", "/api/admission/cutoff?universityId=1").status, 400);
}

// The stand-in seeds no confirmed mark; a confirmed one put in by hand answers the shape the
// cut-off card reads, the newest year unless a year is asked for.
TEST_F(ServerTest, AdmissionVerifiedCutoffAnswersTheCardsShape) {
    std::int64_t uni = 0;
    std::int64_t course = 0;
    auto c = backend->pool.acquire();
    db::for_each(*c, "SELECT university_id, course_id FROM university_courses LIMIT 1", {},
                 [&](const db::Statement& st) {
                     uni = st.integer(0);
                     course = st.integer(1);
                 });
    ASSERT_GT(uni, 0);
    // Any rows already held for this pair are removed, so the two rows inserted next are the only
    // ones the query can pick.
    db::execute(*c, "DELETE FROM cutoffs WHERE university_id = ? AND course_id = ?", {uni, course});
    // Two verified rows for different years, each with nulls in different columns, so each year's
    // answer can be told apart.
    db::execute(*c,
                "INSERT INTO cutoffs (university_id, course_id, year, status, jamb_cutoff, "
                "post_utme_cutoff, aggregate_cutoff, source_name, source_url) VALUES "
                "(?1, ?2, 2024, 'verified', 240, NULL, NULL, 'Brochure 2024', NULL), "
                "(?1, ?2, 2025, 'verified', NULL, 60, 68.5, 'Brochure 2025', "
                "'https://example.edu.ng/cutoffs')",
                {uni, course});
    const std::string pair = "/api/admission/cutoff?universityId=" + std::to_string(uni) +
                             "&courseId=" + std::to_string(course);

    // No year is asked for, so the 2025 row, being newest, is the one returned.
    Res r = call("GET", pair);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["status"], "verified");
    const json& d = r.body["data"];
    // A confirmed row without a UTME mark answers null, never 0.
    EXPECT_TRUE(d["jambCutoff"].is_null());
    EXPECT_EQ(d["postUtmeCutoff"], 60);
    EXPECT_DOUBLE_EQ(d["aggregateCutoff"].get<double>(), 68.5);
    EXPECT_EQ(d["year"], 2025);
    EXPECT_FALSE(d["courseName"].get<std::string>().empty());
    EXPECT_EQ(d["source"],
              (json{{"name", "Brochure 2025"}, {"url", "https://example.edu.ng/cutoffs"}}));
    EXPECT_EQ(r.body["meta"]["universityId"], uni);

    // year=2024 selects the older row, whose null post-UTME mark and null url both come back as
    // null.
    r = call("GET", pair + "&year=2024");
    EXPECT_EQ(r.body["data"]["jambCutoff"], 240);
    EXPECT_TRUE(r.body["data"]["postUtmeCutoff"].is_null());
    EXPECT_TRUE(r.body["data"]["source"]["url"].is_null());
}

// The goal as the target screen sends it: built-in rows travel by name with null ids, and each
// save replaces the whole goal, so the later of two saves is what the account keeps.
TEST_F(ServerTest, AdmissionGoalKeepsTheLatestSaveWithNamesForBuiltInRows) {
    const Account a = sign_up("goal@example.com");
    // Without a token the goal is refused with 401. With a token, an account that never saved a
    // goal reads null.
    EXPECT_EQ(call("GET", "/api/admission/goal").status, 401);
    EXPECT_TRUE(call("GET", "/api/admission/goal", nullptr, a.token).body["data"].is_null());

    const json built_in{{"state", "Lagos"},        {"universityName", "Lagos State University"},
                        {"courseName", "Law"},     {"targetYear", 2027},
                        {"universityId", nullptr}, {"courseId", nullptr}};
    ASSERT_EQ(call("PUT", "/api/admission/goal", built_in, a.token).status, 200);
    Res r = call("GET", "/api/admission/goal", nullptr, a.token);
    EXPECT_EQ(r.body["data"], (json{{"state", "Lagos"},
                                    {"universityId", nullptr},
                                    {"universityName", "Lagos State University"},
                                    {"courseId", nullptr},
                                    {"courseName", "Law"},
                                    {"targetYear", 2027}}));

    // Every field is sent, some as null, so this second save overwrites the first in full.
    const json later{{"state", "Kaduna"},  {"universityName", nullptr}, {"courseName", nullptr},
                     {"targetYear", 2027}, {"universityId", nullptr},   {"courseId", nullptr}};
    ASSERT_EQ(call("PUT", "/api/admission/goal", later, a.token).status, 200);
    r = call("GET", "/api/admission/goal", nullptr, a.token);
    EXPECT_EQ(r.body["data"]["state"], "Kaduna");
    EXPECT_TRUE(r.body["data"]["universityName"].is_null());
    EXPECT_TRUE(r.body["data"]["courseName"].is_null());

    // A built-in (negative) id is refused rather than stored as a backend id.
    EXPECT_EQ(call("PUT", "/api/admission/goal", {{"universityId", -61}}, a.token).status, 400);
}

TEST_F(ServerTest, AdmissionCoursesSayTheyAreTheUniversitysOwn) {
    // limit=1 returns the university with the lowest id, since the list is ordered by id.
    const Res unis = call("GET", "/api/admission/universities?limit=1");
    ASSERT_EQ(unis.body["data"].size(), 1u);
    const auto uni = unis.body["data"][0]["id"].get<std::int64_t>();
    const Res r = call("GET", "/api/admission/universities/" + std::to_string(uni) + "/courses");
    EXPECT_EQ(r.body["meta"]["source"], "university");
    for (const auto& row : r.body["data"]) {
        // Ids come back as JSON integers, and each course carries a non-empty category.
        EXPECT_TRUE(row["id"].is_number_integer());
        EXPECT_FALSE(row["category"].get<std::string>().empty());
    }
}
