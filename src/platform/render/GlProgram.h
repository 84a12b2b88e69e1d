#pragma once
// One linked shader program with its uniform locations looked up once.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "platform/math/Color.h"
#include "platform/math/Matrix4.h"

namespace kestrel {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles both stages with the version header of the current context and `defines` (lines of
    /// "#define ...") after it. False with `error` set.
    bool Build(const char* name, const char* vertex, const char* fragment, bool es, std::string* error,
               const char* defines = "");
    void Use() const { glUseProgram(id_); }
    GLuint Id() const { return id_; }

    GLint Loc(const char* uniform);
    void Set(const char* u, int v) { glUniform1i(Loc(u), v); }
    void Set(const char* u, float v) { glUniform1f(Loc(u), v); }
    void Set(const char* u, float x, float y) { glUniform2f(Loc(u), x, y); }
    void Set(const char* u, const Vec3& v) { glUniform3f(Loc(u), v.x, v.y, v.z); }
    void Set(const char* u, float x, float y, float z, float w) { glUniform4f(Loc(u), x, y, z, w); }
    void SetRgb(const char* u, const Color& c) { glUniform3f(Loc(u), c.r, c.g, c.b); }
    void SetRgba(const char* u, const Color& c) { glUniform4f(Loc(u), c.r, c.g, c.b, c.a); }
    void Set(const char* u, const Matrix4& m) { glUniformMatrix4fv(Loc(u), 1, GL_FALSE, m.m); }

private:
    GLuint id_ = 0;
    // Keyed by the literal's address: callers pass string literals, and a duplicate only costs a slot.
    std::unordered_map<const char*, GLint> locations_;
};

} // namespace kestrel
