#version 300 es
// Light thrown on something, or a halo: the material colour, fading from the middle of the
// mesh's uv square to nothing at its edge ("_Falloff" sharpens the fade; 1 when unset).
precision highp float;

in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;

uniform vec4 _Color;
uniform float _Falloff;

out vec4 o_color;

void main() {
  float r = length(v_uv - vec2(0.5)) * 2.0;
  float k = pow(max(1.0 - r, 0.0), max(_Falloff, 1.0));
  o_color = vec4(_Color.rgb, _Color.a * k);
}
