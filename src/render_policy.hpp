#pragma once

#include <string_view>

namespace mentorvale {

// Whether the blank-separated EGL extension list holds `name` as a whole name.
bool has_egl_extension(std::string_view list, std::string_view name);

// Whether an EGL device, by its extension list (eglQueryDeviceStringEXT(EGL_EXTENSIONS)), draws
// in software: Mesa names its CPU renderers' device EGL_MESA_device_software.
bool egl_device_is_software(std::string_view device_extensions);

}  // namespace mentorvale
