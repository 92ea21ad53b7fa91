#version 300 es
precision highp float;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;

uniform vec4 _Color;
uniform float u_vertexColors;

out vec4 o_color;

void main() {
  o_color = _Color * mix(vec4(1.0), v_color, u_vertexColors);
}
