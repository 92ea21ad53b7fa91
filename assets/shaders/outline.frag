#version 300 es
// Highlight shell: the material colour and alpha, flat. Drawn on an inverted hull
// (outline.vert, front faces culled), it shows only as a rim around the object.
precision highp float;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;

uniform vec4 _Color;

out vec4 o_color;

void main() {
  o_color = _Color;
}
