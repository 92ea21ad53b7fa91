#version 300 es
// Inverted hull: the mesh pushed outwards by _OutlineWidth world units, drawn with its
// front faces culled, so that only a rim shows around the object. Each vertex moves
// along the signs of its position from the mesh's centre: a box grows by exactly the
// width on every face, and vertices that share a position move together, so hard
// edges stay closed (face normals would split them apart at the corners).
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in mat4 a_model;

uniform mat4 u_viewProj;
uniform float _OutlineWidth;

out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec3 v_world;

void main() {
  mat3 m = mat3(a_model);
  vec3 s = sign(a_position);
  // The object's axes without its scale: the width stays in world units.
  vec3 push = normalize(m[0]) * s.x + normalize(m[1]) * s.y + normalize(m[2]) * s.z;
  vec4 world = a_model * vec4(a_position, 1.0) + vec4(push * _OutlineWidth, 0.0);
  v_normal = m * a_normal;
  v_color = a_color;
  v_uv = a_uv;
  v_world = world.xyz;
  gl_Position = u_viewProj * world;
}
