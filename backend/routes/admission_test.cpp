// Universities, courses and cut-off marks, over HTTP.
#include <set>

#include "server_fixture.hpp"

TEST_F(ServerTest, AdmissionListsAndCutoffStatuses) {
    Res r = call("GET", "/api/admission/universities?state=Ogun");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["data"].size(), 6u);
    EXPECT_EQ(call("GET", "/api/admission/universities").body["data"].size(), 60u);
    EXPECT_EQ(call("GET", "/api/admission/universities?limit=500").body["data"].size(), 99u);
    r = call("GET", "/api/admission/universities?q=unilag");
    ASSERT_EQ(r.body["data"].size(), 1u);
    const auto uni = r.body["data"][0]["id"].get<std::int64_t>();
    r = call("GET", "/api/admission/universities/" + std::to_string(uni) + "/courses");
    ASSERT_EQ(r.status, 200);
    ASSERT_FALSE(r.body["data"].empty());
    EXPECT_EQ(call("GET", "/api/admission/universities/5000/courses").status, 404);

    std::set<std::string> statuses;
    auto c = backend->pool.acquire();
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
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
        if (status == "unverified") {
            EXPECT_EQ(r.body["meta"]["source"]["name"],
                      "Illustrative mark made up by the local stand-in backend; not a published "
                      "cut-off");
        }
    }
    EXPECT_EQ(statuses, (std::set<std::string>{"unverified", "unavailable"}));
    EXPECT_EQ(call("GET", "/api/admission/cutoff?universityId=1").status, 400);
}
