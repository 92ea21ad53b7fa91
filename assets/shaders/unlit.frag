#version 300 es
// The main colour (times the vertex colour when the material asks for it), in the distance's fog.
precision highp float;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_world;

uniform vec4 _Color;
uniform float u_vertexColors;
uniform vec3 u_cameraPos;
uniform vec4 u_fogColor;
uniform vec2 u_fog;

out vec4 o_color;

void main() {
  vec4 c = _Color * mix(vec4(1.0), v_color, u_vertexColors);
  if (u_fog.y > u_fog.x) c.rgb = mix(c.rgb, u_fogColor.rgb, smoothstep(u_fog.x, u_fog.y, length(u_cameraPos - v_world)));
  o_color = c;
}
