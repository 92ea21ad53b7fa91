#pragma once
// A linked GLSL ES 3.00 program with a cache of uniform locations.
#include <GLES3/gl3.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace cw {

class GlProgram {
 public:
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Returns null and sets `error` (naming `name` and the compiler's log) on failure.
  static std::unique_ptr<GlProgram> Build(const std::string& name, const std::string& vertexSource,
                                          const std::string& fragmentSource, std::string& error);
  GLuint id() const { return id_; }
  const std::string& name() const { return name_; }
  // -1 when the program has no such active uniform.
  GLint Uniform(std::string_view uniformName);

 private:
  GlProgram(GLuint id, std::string name) : id_(id), name_(std::move(name)) {}
  GLuint id_;
  std::string name_;
  std::map<std::string, GLint, std::less<>> uniforms_;
};

}  // namespace cw
