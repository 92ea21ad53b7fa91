#version 300 es
// The sky behind everything: the horizon's colour (the fog's) below and at the horizon, rising
// into the top colour overhead, from each pixel's view direction.
precision highp float;

in vec2 v_uv;

uniform mat4 u_invViewProj;
uniform vec4 u_skyTop;
uniform vec4 u_skyHorizon;

out vec4 o_color;

void main() {
  vec2 ndc = v_uv * 2.0 - 1.0;
  vec4 a = u_invViewProj * vec4(ndc, -1.0, 1.0);
  vec4 b = u_invViewProj * vec4(ndc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float k = smoothstep(0.0, 0.55, dir.y);
  o_color = vec4(mix(u_skyHorizon.rgb, u_skyTop.rgb, k), 1.0);
}
