#version 300 es
// A soft round particle: the vertex colour, its alpha falling smoothly from the sprite's middle
// to nothing at the circle inside its square; near the camera and in the fog it fades out.
precision highp float;

in vec4 v_color;
in vec2 v_uv;
in vec3 v_world;

uniform vec4 _Color;
uniform vec3 u_cameraPos;
uniform vec2 u_fog;

out vec4 o_color;

void main() {
  float r = length(v_uv - vec2(0.5)) * 2.0;
  float k = 1.0 - smoothstep(0.0, 1.0, r);
  // Close to the camera a puff would cover the screen: it fades out instead.
  float dist = length(u_cameraPos - v_world);
  k *= smoothstep(2.0, 6.0, dist);
  if (u_fog.y > u_fog.x) k *= 1.0 - smoothstep(u_fog.x, u_fog.y, dist);
  vec4 c = _Color * v_color;
  o_color = vec4(c.rgb, c.a * k);
}
