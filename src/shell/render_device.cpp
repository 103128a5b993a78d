/*
 * Decides whether the GL that a GDK display offers renders in software, by opening a private EGL
 * display on the same native connection and asking for its device. It picks the EGL platform and
 * native handle for an X11 or Wayland display and checks the client extensions. It then resolves
 * the three extension entry points, initialises the EGL display and passes the device's extension
 * string to egl_device_is_software. Every early exit answers false, and the EGL display is
 * terminated before the answer is returned.
 */
#include "render_device.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <string_view>

#include "../render_policy.hpp"

namespace mentorvale::shell {

namespace {

// Only a non-null list reaches has_egl_extension, so a failed eglQueryString reads as "extension
// absent".
bool has_extension(const char* list, std::string_view name) {
    return list != nullptr && has_egl_extension(list, name);
}

}  // namespace

bool display_draws_in_software(GdkDisplay* display) {
    // These stay 0 and null for a display of neither backend, or when neither backend is compiled
    // in, and that case answers false below.
    EGLenum platform = 0;
    void* native = nullptr;
    const char* platform_extensions[2] = {nullptr, nullptr};
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        platform = EGL_PLATFORM_X11_EXT;
        native = gdk_x11_display_get_xdisplay(display);
        platform_extensions[0] = "EGL_EXT_platform_x11";
        platform_extensions[1] = "EGL_KHR_platform_x11";
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        platform = EGL_PLATFORM_WAYLAND_EXT;
        native = gdk_wayland_display_get_wl_display(display);
        platform_extensions[0] = "EGL_EXT_platform_wayland";
        platform_extensions[1] = "EGL_KHR_platform_wayland";
    }
#endif
    if (native == nullptr) {
        return false;
    }
    // The client extensions say which entry points are real: a dispatch library hands out a
    // function for any name.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Three things must all hold: platform_base, either the EXT or the KHR name for this platform,
    // and device_query or device_base; one missing answers false.
    if (!has_extension(client, "EGL_EXT_platform_base") ||
        !(has_extension(client, platform_extensions[0]) ||
          has_extension(client, platform_extensions[1])) ||
        !(has_extension(client, "EGL_EXT_device_query") ||
          has_extension(client, "EGL_EXT_device_base"))) {
        return false;
    }
    const auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    const auto query_display = reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(
        eglGetProcAddress("eglQueryDisplayAttribEXT"));
    const auto query_device = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
        eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (get_display == nullptr || query_display == nullptr || query_device == nullptr) {
        return false;
    }
    // A null attribute list asks for the platform's default display on the native handle.
    EGLDisplay egl = get_display(platform, native, nullptr);
    if (egl == EGL_NO_DISPLAY || eglInitialize(egl, nullptr, nullptr) == EGL_FALSE) {
        return false;
    }
    bool software = false;
    EGLAttrib device = 0;
    // A device of 0 means the display reported none; the EGLAttrib is then reinterpreted as the
    // EGLDeviceEXT handle it carries.
    if (query_display(egl, EGL_DEVICE_EXT, &device) == EGL_TRUE && device != 0) {
        const char* extensions =
            query_device(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
        software = extensions != nullptr && egl_device_is_software(extensions);
    }
    // Asked before the web view exists; it initialises the display again for itself.
    eglTerminate(egl);
    return software;
}

}  // namespace mentorvale::shell
