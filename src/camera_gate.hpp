#pragma once

// Who may open the computer's camera: only the top frame of the application's own page, for
// video alone. The web view asks the host about every capture request but does not say which
// frame made it (a frame on the application's origin looks the same as the page), so the top
// frame says first, through the page interface that only it holds, and the host lets through
// the one request that follows. Frames, other pages, the microphone and the screen are refused.

#include <chrono>
#include <functional>
#include <optional>

namespace mentorvale {

// A capture request as the web view reports it.
struct MediaRequest {
    bool video = false;
    bool audio = false;
    bool display = false;   // the screen rather than a device
    bool app_page = false;  // the web view's top document is the application's own page
};

// How long the top frame's word covers the request it announces. The request follows within
// milliseconds; the limit only keeps an unused word from standing for a later one.
inline constexpr std::chrono::seconds kCameraRequestWindow{30};

class CameraGate {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit CameraGate(Clock clock = std::chrono::steady_clock::now);

    // The application's top frame is about to ask for the camera.
    void expect_request();

    // Whether to grant a capture request. Any request uses up the top frame's word, so one word
    // never opens the camera twice.
    bool decide(const MediaRequest& request);

    // The page has gone: a new document starts without the old one's word.
    void reset();

  private:
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> expected_;
};

}  // namespace mentorvale
