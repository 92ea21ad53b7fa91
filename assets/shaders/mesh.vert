#version 300 es
// Shared vertex stage of mesh shaders: a per-instance model matrix (attributes 4..7),
// world-space position and normal and vertex colour handed on.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in mat4 a_model;

uniform mat4 u_viewProj;

out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec3 v_world;

void main() {
  vec4 world = a_model * vec4(a_position, 1.0);
  // The cofactor matrix carries normals through non-uniform scale; the sign keeps mirrored ones outward.
  mat3 m = mat3(a_model);
  mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float det = dot(m[0], cof[0]);
  v_normal = cof * a_normal * sign(det);
  v_color = a_color;
  v_uv = a_uv;
  v_world = world.xyz;
  gl_Position = u_viewProj * world;
}
