/*
 * Compiles a vertex and a fragment shader behind a shared header, links them, and caches uniform
 * locations by name pointer. A failed step releases what it made and reports the driver's log with
 * the program's name, leaving the id at 0.
 */
#include "platform/render/GlProgram.h"

#include <vector>

namespace kestrel {
namespace {

// Returns 0 on failure. The log buffer has at least one zeroed char, so it is a valid string even
// when the driver reports a length of 0.
GLuint Compile(GLenum stage, const std::string& source, std::string* log) {
    GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(size_t(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, text.data());
        if (log) *log = text.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* name, const char* vertex, const char* fragment, bool es, std::string* error,
                      const char* defines) {
    // GLSL wants the version line first, so `defines` follow it. The ES fragment language has no
    // default precision for float or sampler2DShadow, hence the extra lines.
    const std::string header = std::string(es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                                "precision highp sampler2D;\nprecision highp sampler2DShadow;\n"
                                              : "#version 330 core\n") +
                               defines;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex, &log);
    if (!vs) {
        if (error) *error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragment, &log);
    if (!fs) {
        glDeleteShader(vs);
        if (error) *error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // The linked program no longer needs the shader objects; those still attached go when the
    // program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(size_t(std::max(len, 1)));
        glGetProgramInfoLog(id_, len, nullptr, text.data());
        if (error) *error = std::string(name) + " link: " + text.data();
        glDeleteProgram(id_);
        id_ = 0;
        return false;
    }
    return true;
}

// A name the program lacks is cached as -1, which glUniform calls ignore. The setters write to the
// program in use, so call Use() first.
GLint GlProgram::Loc(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, uniform);
    locations_.emplace(uniform, loc);
    return loc;
}

} // namespace kestrel
