/*
 * Keeps one timestamped word from the top frame. decide consumes it whatever it answers, and
 * grants only a timely, video-only request from the application's page.
 */
#include "camera_gate.hpp"

namespace mentorvale {

CameraGate::CameraGate(Clock clock) : clock_(std::move(clock)) {}

void CameraGate::expect_request() {
    expected_ = clock_();
}

bool CameraGate::decide(const MediaRequest& request) {
    const auto said = expected_;
    expected_.reset();
    const bool announced = said && clock_() - *said <= kCameraRequestWindow;
    return announced && request.app_page && request.video && !request.audio && !request.display;
}

void CameraGate::reset() {
    expected_.reset();
}

}  // namespace mentorvale
