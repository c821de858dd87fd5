// One generation of the world.
//
// The grid is cut into 2x2 blocks, shifted by one cell on odd steps so that grains cross the
// seams. Every fragment of a block reads the same four cells and the same noise (sampled at
// the block's origin), computes the whole new block and keeps its own cell. Movement is a
// sequence of swaps inside the block, so it never makes or loses a grain; only the reactions
// change a cell's material.
//
// Cells are ids 0..7 stored as grey id / 7 (air is also cleared as 0.25); row 0 is the top of
// the screen. Cells outside the grid are walls. Gravity, by "orientation": 0 down, 1 right,
// 2 up, 3 left. The block is turned so that gravity points down, mirrored when the block's
// noise says so (no left/right preference), ruled, and turned back.

uniform sampler2D tex0;
uniform sampler2D noisetex;
uniform mat4 noisemat;
uniform vec2 noisesize;
uniform vec2 size;
uniform int evenframe;
uniform int orientation;

varying vec2 tcoord;

const float FIRE = 0.0;
const float STEAM = 1.0;
const float AIR = 2.0;
const float WATER = 3.0;
const float SAND = 4.0;
const float WALL = 5.0;
const float PLANT = 6.0;
const float SMOLDER = 7.0;

float cell(vec2 c) {
    if (c.x < 0.0 || c.y < 0.0 || c.x >= size.x || c.y >= size.y) return WALL;
    return floor(texture2D(tex0, (c + 0.5) / size).r * 7.0 + 0.5);
}

// Fire, steam, air, water and sand move; walls, plants and smouldering matter stay put.
bool movable(float m) {
    return m < 4.5;
}

float density(float m) {
    if (m == FIRE) return 1.0;
    if (m == STEAM) return 0.0;
    return m;
}

bool sinks(float heavy, float light) {
    return movable(heavy) && movable(light) && density(heavy) > density(light);
}

// Chances out of 256 that a heavier cell trades places with a lighter one below it; fire
// lingers as it rises, so it has time to catch what it touches.
float fallChance(float heavy, float light) {
    if (heavy == SAND || heavy == WATER) return 256.0;
    if (light == FIRE) return 64.0;
    if (heavy == AIR) return 160.0;
    return 128.0;
}

float slideChance(float m) {
    if (m == SAND) return 100.0;
    if (m == WATER) return 224.0;
    return 128.0;
}

float spreadChance(float m) {
    if (m == WATER) return 204.0;
    if (m == SAND) return 0.0;
    return 128.0;
}

// Reactions, with r uniform in 0..65535 (chances out of 65536).
float react(float m, float r, float above, bool fire, bool water, bool plant, bool smolder,
            bool air) {
    if (m == FIRE) {
        if (water && r < 32768.0) return AIR;
        if (r < 2300.0) return AIR;
    } else if (m == WATER) {
        if (fire && r < 32768.0) return STEAM;
        if (smolder && r < 19661.0) return STEAM;
        if (plant && r < 1311.0) return PLANT;
    } else if (m == PLANT) {
        if (fire && r < 13107.0) return SMOLDER;
        if (fire && r < 32768.0) return FIRE;
        if (smolder && r < 6554.0) return SMOLDER;
    } else if (m == SMOLDER) {
        if (water && r < 19661.0) return AIR;
        if (air && r < 3277.0) return FIRE;
        if (r < 200.0) return AIR;
    } else if (m == STEAM) {
        // Steam under a wall or ceiling condenses sooner, so ceilings drip.
        if (r < (above == WALL ? 1311.0 : 131.0)) return WATER;
    }
    return m;
}

// The block turned so that gravity points down, as a ring a, b, d, c (clockwise from the
// top left); the grid's block is the ring v00, v10, v11, v01.
vec4 toCanonical(vec4 ring, float o) {
    if (o == 1.0) return ring.wxyz;
    if (o == 2.0) return ring.zwxy;
    if (o == 3.0) return ring.yzwx;
    return ring;
}

void main(void) {
    vec2 p = floor(gl_FragCoord.xy);
    float shift = evenframe == 1 ? 1.0 : 0.0;
    vec2 origin = floor((p + shift) * 0.5) * 2.0 - shift;
    vec2 q = p - origin;

    vec4 ring = vec4(cell(origin), cell(origin + vec2(1.0, 0.0)), cell(origin + vec2(1.0, 1.0)),
                     cell(origin + vec2(0.0, 1.0)));

    vec3 noise = texture2D(noisetex, fract((noisemat * vec4(origin, 0.0, 1.0)).xy / noisesize)).rgb;
    vec3 bytes = floor(noise * 255.0 + 0.5);
    bool mirror = mod(bytes.x, 2.0) > 0.5;
    float slide = floor(bytes.x * 0.5);

    float o = mod(float(orientation), 4.0);
    vec4 canon = toCanonical(ring, o);
    if (mirror) canon = canon.yxwz;
    float a = canon.x;
    float b = canon.y;
    float d = canon.z;
    float c = canon.w;

    // Reactions, each cell with its own share of the block's noise.
    bool fire = a == FIRE || b == FIRE || c == FIRE || d == FIRE;
    bool water = a == WATER || b == WATER || c == WATER || d == WATER;
    bool plant = a == PLANT || b == PLANT || c == PLANT || d == PLANT;
    bool smolder = a == SMOLDER || b == SMOLDER || c == SMOLDER || d == SMOLDER;
    bool air = a == AIR || b == AIR || c == AIR || d == AIR;
    float r = bytes.y * 256.0 + bytes.z;
    float na = react(a, r, AIR, fire, water, plant, smolder, air);
    float nb = react(b, mod(r + 16411.0, 65536.0), AIR, fire, water, plant, smolder, air);
    float nc = react(c, mod(r + 32822.0, 65536.0), a, fire, water, plant, smolder, air);
    float nd = react(d, mod(r + 49233.0, 65536.0), b, fire, water, plant, smolder, air);
    a = na;
    b = nb;
    c = nc;
    d = nd;

    float t;
    // Falling (and rising, for what is lighter than air).
    if (sinks(a, c) && bytes.y < fallChance(a, c)) {
        t = a; a = c; c = t;
    }
    if (sinks(b, d) && bytes.z < fallChance(b, d)) {
        t = b; b = d; d = t;
    }
    // Sliding down a diagonal where the cell straight below holds.
    if (sinks(a, d) && !sinks(a, c) && slide < slideChance(a) * 0.5) {
        t = a; a = d; d = t;
    } else if (sinks(b, c) && !sinks(b, d) && slide < slideChance(b) * 0.5) {
        t = b; b = c; c = t;
    }
    // Spreading sideways: the lower row, then the upper row where it rests.
    float heavy;
    if (sinks(c, d) || sinks(d, c)) {
        heavy = density(c) > density(d) ? c : d;
        if (mod(bytes.y + bytes.z, 256.0) < spreadChance(heavy)) {
            t = c; c = d; d = t;
        }
    }
    if (sinks(a, b) || sinks(b, a)) {
        heavy = density(a) > density(b) ? a : b;
        bool rests = heavy == a ? !sinks(a, c) : !sinks(b, d);
        if (rests && mod(bytes.y + 3.0 * bytes.z + bytes.x, 256.0) < spreadChance(heavy)) {
            t = a; a = b; b = t;
        }
    }

    // Back to the grid: this fragment's place in the ring, turned and mirrored as above.
    float k = q.y < 0.5 ? q.x : 3.0 - q.x;
    float j = mod(k + o, 4.0);
    if (mirror) j = j + 1.0 - 2.0 * mod(j, 2.0);
    float m = j < 0.5 ? a : (j < 1.5 ? b : (j < 2.5 ? d : c));
    gl_FragColor = vec4(vec3(m / 7.0), 1.0);
}
