// Text from a distance-field page: the page's alpha is 0.5 on a glyph's outline and rises
// inwards. Edges are smoothed over about one screen pixel, then supersampled.

uniform sampler2D tex0;

uniform float smoothness;
uniform float thickness;
uniform float outline;
uniform vec4 outline_color;
uniform float glow_threshold;
uniform float glow_amount;
uniform vec4 glow_color;

varying vec2 tcoord;
varying vec4 color;

// GLSL's smoothstep is undefined when both edges meet, which they do wherever the field is
// flat (no derivative); this one gives 0 up to the lower edge and 1 from the upper one.
float step_smooth(float e0, float e1, float v) {
    if (v <= e0) return 0.0;
    if (v >= e1) return 1.0;
    float t = (v - e0) / (e1 - e0);
    return t * t * (3.0 - 2.0 * t);
}

void main(void) {
    float d = texture2D(tex0, tcoord).a;
    float k = smoothness * fwidth(d);
    float alpha = step_smooth(1.0 - thickness - k, 1.0 - thickness + k, d);

    float w = 0.5 * fwidth(d);
    vec2 o = 0.1767766953 * (dFdx(tcoord) + dFdy(tcoord));
    vec2 lo = tcoord - o;
    vec2 hi = tcoord + o;
    float a0 = texture2D(tex0, vec2(lo.x, lo.y)).a;
    float a1 = texture2D(tex0, vec2(hi.x, hi.y)).a;
    float a2 = texture2D(tex0, vec2(lo.x, hi.y)).a;
    float a3 = texture2D(tex0, vec2(hi.x, lo.y)).a;
    float corners = step_smooth(0.5 - w, 0.5 + w, a0) + step_smooth(0.5 - w, 0.5 + w, a1) +
                    step_smooth(0.5 - w, 0.5 + w, a2) + step_smooth(0.5 - w, 0.5 + w, a3);
    alpha = (alpha + 0.5 * corners) / 3.0;

    vec4 result = vec4(color.rgb, color.a * alpha);

    if (outline > 0.0) {
        float t = 0.9 - 0.9 * outline;
        float beta = step_smooth(t - k, t + k, d);
        result = mix(vec4(outline_color.rgb, outline_color.a * beta), result, alpha);
    }

    if (glow_amount > 0.0) {
        float g = 1.0 - glow_amount;
        float l = g * glow_threshold;
        float gamma = step_smooth(g - l, g + l, d);
        result = mix(vec4(glow_color.rgb, glow_color.a * gamma), result, result.a);
    }

    gl_FragColor = result;
}
