#version 300 es
// Debug text in pixels from the top-left corner.
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_color;

uniform vec2 u_screen;
uniform float u_scale;

out vec4 v_color;

void main() {
  vec2 p = a_position * u_scale;
  v_color = a_color;
  gl_Position = vec4(p.x / u_screen.x * 2.0 - 1.0, 1.0 - p.y / u_screen.y * 2.0, 0.0, 1.0);
}
