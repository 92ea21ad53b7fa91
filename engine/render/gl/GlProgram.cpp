/*
 * Compiles two shader stages, links them and wraps the program id in an object that deletes it
 * when destroyed. A compile or link failure releases the GL objects made so far and reports the
 * driver's log through the error string. Uniform locations are then looked up on demand and
 * remembered.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace cw {

namespace {
GLuint Compile(GLenum type, const std::string& source, std::string& log) {
  GLuint s = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The length counts the terminating zero and is 0 when there is no log; one zeroed char keeps
    // text.data() a valid empty string.
    std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, text.data());
    log = text.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::~GlProgram() { glDeleteProgram(id_); }

std::unique_ptr<GlProgram> GlProgram::Build(const std::string& name, const std::string& vertexSource,
                                            const std::string& fragmentSource, std::string& error) {
  std::string log;
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
  if (vs == 0) {
    error = "shader '" + name + "': vertex stage does not compile: " + log;
    return nullptr;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (fs == 0) {
    glDeleteShader(vs);
    error = "shader '" + name + "': fragment stage does not compile: " + log;
    return nullptr;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked here and go with the program, so this serves both the failed
  // and the successful link.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(p, len, nullptr, text.data());
    glDeleteProgram(p);
    error = "shader '" + name + "': does not link: " + std::string(text.data());
    return nullptr;
  }
  return std::unique_ptr<GlProgram>(new GlProgram(p, name));
}

GLint GlProgram::Uniform(std::string_view uniformName) {
  auto it = uniforms_.find(uniformName);
  if (it != uniforms_.end()) return it->second;
  const std::string n(uniformName);
  const GLint loc = glGetUniformLocation(id_, n.c_str());
  // A -1 is stored as well, so absent uniforms are not asked for again; locations stay fixed once
  // linked.
  uniforms_.emplace(n, loc);
  return loc;
}

}  // namespace cw
