/*
 * Compiles a vertex and a fragment shader, links them into one GL program and uploads uniforms by
 * name. A failed compile or link ends the build early, with the driver's log in the error string.
 * Uniform locations are asked of GL once and then come from a map. The setters write to whichever
 * program is bound, so Use has to come before them.
 */
#include "platform/backend/gl_util.h"

#include <glm/gtc/type_ptr.hpp>
#include <vector>

namespace sudsy::backend {
namespace {

GLuint Compile(GLenum stage, const char* source, const char* name, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so that log.data() is a valid empty string when the driver reports
    // a log length of 0.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string("the ") + name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader does not compile: " + log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_ != 0) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* name, const char* vertex, const char* fragment,
                      std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name, error);
    if (vs == 0) return false;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // GL only marks an attached shader for deletion, so both live on until the program itself is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    glGetProgramInfoLog(id_, length, nullptr, log.data());
    error = std::string("the ") + name + " program does not link: " + log.data();
    return false;
}

GLint GlProgram::Location(const char* uniform) {
    const auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, uniform);
    // A name GL does not know gives -1, which is cached too; the glUniform calls silently ignore
    // that location.
    locations_.emplace(uniform, loc);
    return loc;
}

void GlProgram::Set(const char* u, const Mat4& m) {
    glUniformMatrix4fv(Location(u), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::Set(const char* u, const glm::mat3& m) {
    glUniformMatrix3fv(Location(u), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace sudsy::backend
