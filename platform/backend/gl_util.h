/*
 * Gives the renderer one owning wrapper for a GL program, with overloaded setters that turn a
 * uniform's name into its location and upload the value. The order is Build, then Use, then the
 * setters.
 */
#pragma once
// Small helpers over GL ES 3 objects: programs with cached uniform locations, and owned names.
#include <epoxy/gl.h>

#include <map>
#include <string>

#include "platform/backend/draw_list.h"
#include "platform/core/math.h"

namespace sudsy::backend {

using namespace sudsy::gfx;

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    // The destructor deletes the GL name, so a copy would delete the same program twice.
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with `error` holding the compiler's or linker's log.
    bool Build(const char* name, const char* vertex, const char* fragment, std::string& error);
    void Use() const { glUseProgram(id_); }
    GLint Location(const char* uniform);

    void Set(const char* u, int v) { glUniform1i(Location(u), v); }
    void Set(const char* u, float v) { glUniform1f(Location(u), v); }
    void Set(const char* u, Vec2 v) { glUniform2f(Location(u), v.x, v.y); }
    void Set(const char* u, Vec3 v) { glUniform3f(Location(u), v.x, v.y, v.z); }
    void Set(const char* u, Vec4 v) { glUniform4f(Location(u), v.x, v.y, v.z, v.w); }
    void Set(const char* u, const Color& c) { glUniform4f(Location(u), c.r, c.g, c.b, c.a); }
    void Set(const char* u, const Mat4& m);
    void Set(const char* u, const glm::mat3& m);

private:
    GLuint id_ = 0;
    // std::less<> lets find take a const char* directly, so a cached lookup builds no std::string.
    std::map<std::string, GLint, std::less<>> locations_;
};

inline Vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

}  // namespace sudsy::backend
