/*
 * Drives CameraGate with a fake clock. A table checks which request kinds pass after a word. A
 * sequence checks that any decision spends the word, that a word lasts exactly
 * kCameraRequestWindow, and that reset clears it.
 */
#include "camera_gate.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace mentorvale {
namespace {

using testing::FakeClock;

// The one request shape the gate grants: video alone from the application's page.
constexpr MediaRequest kCamera{.video = true, .app_page = true};

TEST(CameraGate, GrantsTheAnnouncedRequestForTheCameraAloneOnTheApplicationsPage) {
    const struct {
        const char* what;
        bool announced;
        MediaRequest request;
        bool granted;
    } cases[] = {
        {"the camera, announced", true, kCamera, true},
        {"the camera, not announced (a frame asking)", false, kCamera, false},
        {"camera and microphone", true, {.video = true, .audio = true, .app_page = true}, false},
        {"the microphone", true, {.audio = true, .app_page = true}, false},
        {"the screen", true, {.video = true, .display = true, .app_page = true}, false},
        {"the camera from an outside page", true, {.video = true}, false},
        {"nothing", true, {.app_page = true}, false},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh clock and gate, so no word carries over from one case into the
        // next.
        FakeClock clock;
        CameraGate gate(clock.fn());
        if (c.announced) {
            gate.expect_request();
        }
        EXPECT_EQ(gate.decide(c.request), c.granted) << c.what;
    }
}

TEST(CameraGate, OneWordCoversOneRequestWithinItsWindow) {
    FakeClock clock;
    CameraGate gate(clock.fn());

    gate.expect_request();
    EXPECT_TRUE(gate.decide(kCamera));
    EXPECT_FALSE(gate.decide(kCamera)) << "a second request on the same word";

    // A refused request uses the word up too: the camera request after it needs a word of its own.
    gate.expect_request();
    EXPECT_FALSE(gate.decide({.video = true, .audio = true, .app_page = true}));
    EXPECT_FALSE(gate.decide(kCamera));

    gate.expect_request();
    // The window is inclusive: exactly 30 seconds after the word still grants.
    clock.now += kCameraRequestWindow;
    EXPECT_TRUE(gate.decide(kCamera)) << "at the end of the window";

    gate.expect_request();
    // One millisecond past the window is enough to refuse.
    clock.now += kCameraRequestWindow + std::chrono::milliseconds(1);
    EXPECT_FALSE(gate.decide(kCamera)) << "after the window";

    gate.expect_request();
    gate.reset();
    EXPECT_FALSE(gate.decide(kCamera)) << "after the page has gone";
}

}  // namespace
}  // namespace mentorvale
