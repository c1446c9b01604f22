#pragma once
// In a browser the GL functions come from WebGL 2 through emscripten; nothing is loaded at run
// time.
#include <GLES3/gl3.h>

#include <cstdio>

// The context's version as 10 * major + minor: "OpenGL ES 3.0 (WebGL 2.0)" is 30.
inline int epoxy_gl_version() {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (text == nullptr || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
}
