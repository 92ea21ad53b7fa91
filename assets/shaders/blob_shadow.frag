#version 300 es
// A soft dark disc under an object.
precision highp float;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;

uniform vec4 _Color;

out vec4 o_color;

void main() {
  float r = length(v_uv - vec2(0.5)) * 2.0;
  o_color = vec4(_Color.rgb, _Color.a * (1.0 - smoothstep(0.45, 1.0, r)));
}
