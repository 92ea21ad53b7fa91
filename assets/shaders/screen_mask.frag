#version 300 es
// Full-screen mask with a round opening. Distances are in screen heights, so "_Aspect"
// (width / height) makes the opening round in pixels. The opening's centre is the screen
// centre moved by ("_OffsetX", "_OffsetY") in screen widths and heights; its radius is "_Scale"
// screen heights: 0 hides the whole screen; the controller's fully open value reaches past
// every corner (and then the mask is not drawn at all).
precision highp float;

in vec2 v_uv;

uniform vec4 _Color;
uniform float _Scale;
uniform float _Aspect;
uniform float _OffsetX;
uniform float _OffsetY;

out vec4 o_color;

void main() {
  vec2 p = v_uv - vec2(0.5 + _OffsetX, 0.5 + _OffsetY);
  p.x *= _Aspect;
  float d = length(p);
  float edge = max(fwidth(d), 1e-4);
  float hidden = _Scale <= 0.0 ? 1.0 : smoothstep(_Scale - edge, _Scale + edge, d);
  o_color = vec4(_Color.rgb, _Color.a * hidden);
}
