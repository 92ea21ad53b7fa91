#version 300 es
// Colour look of the screen: tint, brightness, saturation, contrast and a vignette.
precision highp float;

in vec2 v_uv;

uniform sampler2D u_scene;
uniform vec4 u_tint;
uniform float u_saturation;
uniform float u_contrast;
uniform float u_brightness;
uniform float u_vignette;
uniform float u_vignetteSmoothness;
uniform vec4 u_vignetteColor;

out vec4 o_color;

void main() {
  vec3 c = texture(u_scene, v_uv).rgb * u_tint.rgb * u_brightness;
  float grey = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(grey), c, u_saturation);
  c = (c - 0.5) * u_contrast + 0.5;
  float d = length(v_uv - 0.5) * 1.41421;  // 0 at the centre, 1 in the corners
  float v = u_vignette * smoothstep(1.0 - u_vignetteSmoothness, 1.0, d);
  c = mix(c, u_vignetteColor.rgb, clamp(v, 0.0, 1.0));
  o_color = vec4(clamp(c, 0.0, 1.0), 1.0);
}
