#version 300 es
// Diffuse light from the main directional light plus ambient, on the main colour
// (times the vertex colour when the material asks for it).
precision highp float;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;

uniform vec4 _Color;
uniform float u_vertexColors;
uniform vec3 u_lightDir;    // the way light travels
uniform vec4 u_lightColor;  // times intensity
uniform vec4 u_ambient;     // times intensity

out vec4 o_color;

void main() {
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, -u_lightDir), 0.0);
  vec4 base = _Color * mix(vec4(1.0), v_color, u_vertexColors);
  o_color = vec4(base.rgb * (u_ambient.rgb + u_lightColor.rgb * diffuse), base.a);
}
