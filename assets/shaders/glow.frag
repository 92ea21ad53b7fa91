#version 300 es
// Light thrown on something, or a halo: the material colour (times the vertex colour when the
// material asks for it), fading from the middle of the mesh's uv square to nothing at its edge
// ("_Falloff" sharpens the fade; 1 when unset), and out in the distance's fog.
precision highp float;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_world;

uniform vec4 _Color;
uniform float _Falloff;
uniform float u_vertexColors;
uniform vec3 u_cameraPos;
uniform vec2 u_fog;

out vec4 o_color;

void main() {
  float r = length(v_uv - vec2(0.5)) * 2.0;
  float k = pow(max(1.0 - r, 0.0), max(_Falloff, 1.0));
  // Light fades out in the fog rather than tinting it.
  if (u_fog.y > u_fog.x) k *= 1.0 - smoothstep(u_fog.x, u_fog.y, length(u_cameraPos - v_world));
  vec4 c = _Color * mix(vec4(1.0), v_color, u_vertexColors);
  o_color = vec4(c.rgb, c.a * k);
}
