#include "render_policy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mentorvale {
namespace {

TEST(EglDeviceIsSoftware, OnlyMesasSoftwareDeviceNameCounts) {
    struct Case {
        std::string extensions;
        bool software;
    };
    const std::vector<Case> cases = {
        // Mesa's llvmpipe under Xvfb or without a GPU driver.
        {"EGL_MESA_device_software EGL_EXT_device_drm_render_node", true},
        {"EGL_EXT_device_drm_render_node EGL_MESA_device_software", true},
        {"EGL_MESA_device_software", true},
        // A GPU: Mesa's hardware drivers, and a vendor driver that names no DRM device.
        {"EGL_EXT_device_drm EGL_EXT_device_drm_render_node", false},
        {"EGL_NV_device_cuda EGL_EXT_device_drm", false},
        // A longer name that begins the same is another extension.
        {"EGL_MESA_device_software_extra EGL_EXT_device_drm", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(egl_device_is_software(c.extensions), c.software) << '"' << c.extensions << '"';
    }
}

}  // namespace
}  // namespace mentorvale
