#version 300 es
// Diffuse light from the main directional light, in the sun's shadow map, plus ambient, on the
// main colour (times the vertex colour when the material asks for it); "_Emission" is the share
// of the colour a material gives off itself (lamps, trim). A rim of the night's light on edges
// seen side-on, and the distance's fog last.
precision highp float;
precision highp sampler2DShadow;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_world;

uniform vec4 _Color;
uniform float _Emission;
uniform float u_vertexColors;
uniform vec3 u_lightDir;    // the way light travels
uniform vec4 u_lightColor;  // times intensity
uniform vec4 u_ambient;     // times intensity
uniform vec3 u_cameraPos;
uniform vec4 u_rimColor;
uniform vec4 u_fogColor;
uniform vec2 u_fog;  // start and end distance; no fog unless end > start

uniform sampler2DShadow u_shadowMap;
uniform mat4 u_shadowMatrix;     // world to the map's texture coordinates and depth
uniform float u_shadowOn;
uniform float u_shadowStrength;
uniform float u_shadowTexel;     // one texel in texture coordinates
uniform float u_shadowOffset;    // how far along the normal the lookup moves, world units

out vec4 o_color;

// 0 in full shadow, 1 in the light: four bilinear comparisons on a rotated grid, so edges are
// soft over some three texels without banding.
float Sunlit(vec3 n) {
  vec4 p = u_shadowMatrix * vec4(v_world + n * u_shadowOffset, 1.0);
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float t = u_shadowTexel;
  float s = texture(u_shadowMap, vec3(p.xy + vec2(-1.5, -0.5) * t, p.z));
  s += texture(u_shadowMap, vec3(p.xy + vec2(0.5, -1.5) * t, p.z));
  s += texture(u_shadowMap, vec3(p.xy + vec2(-0.5, 1.5) * t, p.z));
  s += texture(u_shadowMap, vec3(p.xy + vec2(1.5, 0.5) * t, p.z));
  return s * 0.25;
}

void main() {
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  float facing = dot(n, -u_lightDir);
  float diffuse = max(facing, 0.0);
  if (u_shadowOn > 0.5 && facing > 0.0) diffuse *= 1.0 - u_shadowStrength * (1.0 - Sunlit(n));
  vec4 base = _Color * mix(vec4(1.0), v_color, u_vertexColors);
  vec3 toEye = u_cameraPos - v_world;
  float dist = length(toEye);
  float rim = pow(1.0 - clamp(dot(n, toEye / max(dist, 1e-4)), 0.0, 1.0), 3.0);
  vec3 c = base.rgb * (u_ambient.rgb + u_lightColor.rgb * diffuse + _Emission) + u_rimColor.rgb * rim;
  if (u_fog.y > u_fog.x) c = mix(c, u_fogColor.rgb, smoothstep(u_fog.x, u_fog.y, dist));
  o_color = vec4(c, base.a);
}
