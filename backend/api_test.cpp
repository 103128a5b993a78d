// The router without a server: path matching and the rule on request body types.
#include "api.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "mailbox.hpp"
#include "seed/bank.hpp"

namespace fs = std::filesystem;

namespace {

// Each test gets its own directory under the system temp path, named with a random id, so no two
// runs share a database or a mailbox.
struct RouterTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("mv-api-" + crypto::random_id());
    std::unique_ptr<db::Pool> pool;
    Bank bank;
    // Members start in declaration order, so dir must stay above mailbox, which is built from it.
    Mailbox mailbox{dir / "mail"};
    std::unique_ptr<App> app;
    Router router;
    int runs = 0;

    void SetUp() override {
        fs::create_directories(dir);
        pool = std::make_unique<db::Pool>(dir / "x.db", 1);
        // Aggregate initialisation follows App's field order: pool, bank, mailbox, hash cost,
        // clock, report number, a 32-byte code key, no exam time, countdown style, support and
        // partner URL; the fields after keep their defaults.
        app = std::make_unique<App>(App{*pool,
                                        bank,
                                        mailbox,
                                        crypto::test_cost(),
                                        {},
                                        "",
                                        std::string(32, 'k'),
                                        {},
                                        "tiles",
                                        {},
                                        ""});
        // Counting runs lets each case see whether the handler was reached or the router answered
        // first.
        auto echo = [this](App&, const Request& r) {
            ++runs;
            return json_reply(json{{"body", r.body}});
        };
        // This route takes only JSON bodies; /uploads below also takes multipart/form-data.
        router.add("POST", "/notes/:id", echo);
        router.add("POST", "/uploads", echo, Takes::json_or_upload);
    }
    void TearDown() override { fs::remove_all(dir); }

    Reply send(const std::string& path, const std::string& body, const std::string& content_type) {
        Request r;
        r.method = "POST";
        r.path = path;
        r.body = body;
        // An empty content_type leaves the header out, as for a request sent without one.
        if (!content_type.empty()) {
            r.headers["content-type"] = content_type;
        }
        return router.dispatch(*app, r);
    }
};

}  // namespace

TEST_F(RouterTest, BodiesMustBeJsonUnlessARouteTakesUploads) {
    struct Case {
        std::string path, content_type, body;
        int status;
    };
    const std::vector<Case> cases = {
        {"/notes/1", "application/json", "{}", 200},
        {"/notes/1", "application/json; charset=utf-8", "{}", 200},
        {"/notes/1", " Application/JSON ;charset=UTF-8", "{}", 200},
        // What a plain cross-site form can send.
        {"/notes/1", "application/x-www-form-urlencoded", "a=1", 415},
        {"/notes/1", "text/plain", "{}", 415},
        {"/notes/1", "multipart/form-data; boundary=x", "--x--", 415},
        {"/notes/1", "", "{}", 415},
        {"/notes/1", "application/jsonp", "{}", 415},
        // Without a body there is nothing to check.
        {"/notes/1", "", "", 200},
        {"/notes/1", "text/plain", "", 200},
        {"/uploads", "multipart/form-data; boundary=x", "--x--", 200},
        {"/uploads", "application/json", "{}", 200},
        {"/uploads", "text/plain", "{}", 415},
    };
    for (const auto& c : cases) {
        const int before = runs;
        const Reply r = send(c.path, c.body, c.content_type);
        // The path and type follow a failure, so a failing case can be told apart from the other
        // rows.
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.content_type;
        // A refused body never reaches the route.
        EXPECT_EQ(runs - before, c.status == 200 ? 1 : 0) << c.path << " " << c.content_type;
        if (c.status == 415) {
            EXPECT_EQ(r.body["code"], "UNSUPPORTED_MEDIA_TYPE");
            EXPECT_EQ(r.body["message"], kUnreadableForm);
        }
    }
    // An unknown path gives 404 even with a body the router would refuse, since the type check
    // runs only once a route has matched.
    EXPECT_EQ(send("/nowhere", "a=1", "text/plain").status, 404);
}
