// One generation of the world.
//
// The grid is cut into 2x2 blocks, shifted by one cell on odd steps so that grains cross the
// seams. Every fragment of a block reads the same cells and the same noise (sampled at the
// block's origin and the cell right of it), computes the whole new block and keeps its own
// cell. A block may read the ring of cells around it, and for still surface water a cell
// further along its row, to decide, but it only ever rearranges its own four; a run of sand or
// water falling through air moves along its column instead, as one shift that every cell of it
// agrees on. So movement never makes or loses a grain; only the reactions change a cell's material.
//
// Cells are ids 0..7 stored as grey id / 7 (air is also cleared as 0.25); row 0 is the top of
// the screen. Water also remembers which way it flows, a few levels either side of 3/7 (the
// palette rounds them all to water): anticlockwise of gravity above, clockwise below. Cells
// outside the grid are walls. Gravity, by "orientation": 0 down, 1 right, 2 up, 3 left. The
// block is turned so that gravity points down, mirrored when the block's noise says so (no
// left/right preference), ruled, and turned back.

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

// How far from water's own grey a flowing water cell is stored, in 8-bit levels.
const float FLOW_LEVELS = 4.0;

// A grid cell as (material, flow): flow is +1 anticlockwise of gravity, -1 clockwise, 0 none.
vec2 cell(vec2 c) {
    if (c.x < 0.0 || c.y < 0.0 || c.x >= size.x || c.y >= size.y) return vec2(WALL, 0.0);
    float g = texture2D(tex0, (c + 0.5) / size).r;
    float m = floor(g * 7.0 + 0.5);
    float f = 0.0;
    if (m == WATER) {
        float levels = (g - m / 7.0) * 255.0;
        f = levels > FLOW_LEVELS * 0.5 ? 1.0 : (levels < -FLOW_LEVELS * 0.5 ? -1.0 : 0.0);
    }
    return vec2(m, f);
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
    if (m == SAND) return 256.0;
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

// Chance out of 256 per block that one of its surface cells stops flowing, so a pool does not
// slosh for ever.
const float CALM = 1.0;
// Chance out of 256 that a surface cell turned back by other water stops instead.
const float STOP = 32.0;

vec2 origin;
float o;
float sense;

// The grid cell at (u, v) of the block turned so that gravity points down: u to the right, v
// down, the block at 0..1 and the ring around it at -1 and 2. In doubled units from the block's
// centre: mirrored, then turned by the orientation.
vec2 place(float u, float v) {
    float U = (2.0 * u - 1.0) * sense;
    float V = 2.0 * v - 1.0;
    vec2 t = vec2(U, V);
    if (o == 1.0) t = vec2(V, -U);
    if (o == 2.0) t = vec2(-U, -V);
    if (o == 3.0) t = vec2(-V, U);
    return origin + (t + 1.0) * 0.5;
}

// The cell at (u, v) with its flow as seen in the turned, mirrored block.
vec2 at(float u, float v) {
    vec2 c = cell(place(u, v));
    return vec2(c.x, c.y * sense);
}

// Cells in the rule are (material, flow, moved this step).
void exchange(inout vec3 x, inout vec3 y) {
    vec3 t = x;
    x = y;
    y = t;
    x.z = 1.0;
    y.z = 1.0;
}

// Water in one of two cells side by side moving into the other, lighter one: at once where
// water lies on it (the weight above pushes it into any gap), else only the way it flows, and
// still water only where the surface is not level.
void flow(inout vec3 left, inout vec3 right, bool pressedLeft, bool pressedRight, bool slopeLeft,
          bool slopeRight) {
    if (left.x == WATER && sinks(WATER, right.x)) {
        if (!pressedLeft && (left.y == -1.0 || (left.y == 0.0 && !slopeLeft))) return;
        left.y = 1.0;
    } else if (right.x == WATER && sinks(WATER, left.x)) {
        if (!pressedRight && (right.y == 1.0 || (right.y == 0.0 && !slopeRight))) return;
        right.y = -1.0;
    } else {
        return;
    }
    exchange(left, right);
}

// Water that could not go on turns back from what does not move, or towards a lighter cell
// behind it when what stops it is not water flowing its way (on the surface it may stop there
// instead); a surface cell also stops when chosen by the noise.
vec3 turn(vec3 w, vec2 left, vec2 right, float above, bool stops, bool chosen) {
    if (w.x != WATER || w.y == 0.0) return w;
    bool surface = above != WATER;
    if (w.z < 0.5) {
        vec2 ahead = w.y > 0.0 ? right : left;
        vec2 behind = w.y > 0.0 ? left : right;
        if (!sinks(WATER, ahead.x) &&
            (!movable(ahead.x) || (ahead.y != w.y && sinks(WATER, behind.x)))) {
            w.y = surface && movable(ahead.x) && stops ? 0.0 : -w.y;
        }
    }
    if (surface && chosen) w.y = 0.0;
    return w;
}

// A run of sand or water over air falls whole, a cell a step: the run's lowest RUN cells
// move down one and the air under them takes the place of the highest. Runs are found by
// reading along the column, so they cross block seams; every cell of a column sees the same
// run, and the run moves as one cyclic shift, so nothing is made or lost. Longer runs fall as
// pieces of RUN cells with one cell of air between them; water in pieces of WATER_RUN, as every
// cell of a body of water reads down its column and the reads cost.
const int RUN = 8;
const int WATER_RUN = 5;

float runLength(float m) {
    return m == WATER ? float(WATER_RUN) : float(RUN);
}

bool runs(float m) {
    return m == SAND || m == WATER;
}

// Water falls whole only into open air: air at (u, v) with water beside it is a gap in a body
// of water, which the block rules fill from the side (so gaps keep crossing a pool and it keeps
// levelling).
bool fallsInto(float m, float u, float v) {
    return m != WATER || (cell(place(u - 1.0, v)).x != WATER && cell(place(u + 1.0, v)).x != WATER);
}

// For the column u of the turned block, whether a falling run claims its upper and lower cell
// and what each holds after the step: (material, flow, 1), or z = 0 when not claimed. Given the
// column's cells from the one above the block to the one below it.
void fallColumn(float u, vec2 above, vec2 top, vec2 bottom, vec2 under, out vec3 upper,
                out vec3 lower) {
    upper = vec3(0.0);
    lower = vec3(0.0);
    // How far below the lower cell its run meets air (0: not within reach), and that air.
    float reach = 0.0;
    float piece = runLength(bottom.x);
    vec2 air = vec2(AIR, 0.0);
    if (runs(bottom.x) && under.x == AIR && fallsInto(bottom.x, u, 2.0)) reach = 1.0;
    if (runs(bottom.x) && under.x == bottom.x) {
        // Down the column a grid cell at a time: only materials are needed, and air has no flow.
        vec2 c = place(u, 2.0);
        vec2 down = place(u, 3.0) - c;
        for (int t = 2; t <= RUN; ++t) {
            if (float(t) > piece) break;
            c += down;
            float below = cell(c).x;
            if (below == bottom.x) continue;
            if (below == AIR && fallsInto(bottom.x, u, 1.0 + float(t))) reach = float(t);
            break;
        }
    }
    bool intoBottom = bottom.x == AIR && runs(top.x) && fallsInto(top.x, u, 1.0);
    if (intoBottom) lower = vec3(top, 1.0);
    if (reach > 0.0) lower = vec3(top.x == bottom.x && reach < piece ? top : air, 1.0);
    if (top.x == AIR && runs(above.x) && fallsInto(above.x, u, 0.0)) upper = vec3(above, 1.0);
    if (intoBottom) {
        upper = vec3(above.x == top.x && RUN > 1 ? above : bottom, 1.0);
    }
    if (runs(top.x) && top.x == bottom.x && reach > 0.0 && reach < piece) {
        upper = vec3(above.x == top.x && reach + 1.0 < piece ? above : air, 1.0);
    }
}

// Resting sand with sand on it moves into the cell beside it that a falling run has just left
// (the run's highest cell, now air), so the face of a steep pile peels off into the fall instead
// of shedding one grain at a time; a slope's surface, with nothing on it, stays.
void entrain(inout vec3 x, inout vec3 fallX, inout vec3 fallY, float above) {
    if (fallX.z > 0.5 || fallY.z < 0.5 || fallY.x != AIR) return;
    if (x.x != SAND || x.z > 0.5 || above != SAND) return;
    vec3 air = fallY;
    fallY = vec3(x.xy, 1.0);
    x = vec3(air.xy, 1.0);
}

// Whether the surface falls away from water at (u, v) in direction s: water stands higher right
// behind it, the cell ahead has room below (`below`, which may have moved this step), or,
// `reach` cells along the row, water stands higher behind or the surface lies two lower ahead.
// A level pool's partial top row has none of these, so it lies still; a gentle slope is seen
// from afar.
bool slopes(float u, float v, float s, float below, float reach) {
    return sinks(WATER, below) || (at(u - s, v).x == WATER && at(u - s, v - 1.0).x == WATER) ||
           at(u - reach * s, v - 1.0).x == WATER || sinks(WATER, at(u + reach * s, v + 1.0).x);
}

// Whether `w` is still surface water that could move into `other`: only then does its slope
// matter (and is worth the reads).
bool still(vec3 w, vec3 other, float above) {
    return w.x == WATER && w.y == 0.0 && above != WATER && sinks(WATER, other.x);
}

vec3 bytesAt(vec2 c) {
    vec3 noise = texture2D(noisetex, fract((noisemat * vec4(c, 0.0, 1.0)).xy / noisesize)).rgb;
    return floor(noise * 255.0 + 0.5);
}

// A reacted cell: a new material starts without a flow, and only water keeps one.
vec3 reacted(vec3 w, float m) {
    if (m != w.x) return vec3(m, 0.0, 0.0);
    if (m != WATER) w.y = 0.0;
    return w;
}

void main(void) {
    vec2 p = floor(gl_FragCoord.xy);
    float shift = evenframe == 1 ? 1.0 : 0.0;
    origin = floor((p + shift) * 0.5) * 2.0 - shift;

    vec3 bytes = bytesAt(origin);
    vec3 more = bytesAt(origin + vec2(1.0, 0.0));
    bool mirror = mod(bytes.x, 2.0) > 0.5;
    float slide = floor(bytes.x * 0.5);
    o = mod(float(orientation), 4.0);
    sense = mirror ? -1.0 : 1.0;

    vec3 a = vec3(at(0.0, 0.0), 0.0);
    vec3 b = vec3(at(1.0, 0.0), 0.0);
    vec3 c = vec3(at(0.0, 1.0), 0.0);
    vec3 d = vec3(at(1.0, 1.0), 0.0);

    // Falling runs, from the cells as they were read, and what lay on each cell.
    vec2 onA = at(0.0, -1.0);
    vec2 onB = at(1.0, -1.0);
    float onC = a.x;
    float onD = b.x;
    // A block of four water cells can move none of them, so it sees cells a run claims as they
    // are, and each of its fragments reads down only its own column (a body of water is not
    // scanned twice; one call, so neighbouring fragments do not wait on each other's column).
    bool waterOnly = a.x == WATER && b.x == WATER && c.x == WATER && d.x == WATER;
    vec3 fallA = vec3(0.0);
    vec3 fallB = vec3(0.0);
    vec3 fallC = vec3(0.0);
    vec3 fallD = vec3(0.0);
    if (waterOnly) {
        bool left = p == place(0.0, 0.0) || p == place(0.0, 1.0);
        float u = left ? 0.0 : 1.0;
        vec3 upper, lower;
        fallColumn(u, left ? onA : onB, left ? a.xy : b.xy, left ? c.xy : d.xy, at(u, 2.0), upper,
                   lower);
        if (left) {
            fallA = upper;
            fallC = lower;
        } else {
            fallB = upper;
            fallD = lower;
        }
    } else {
        fallColumn(0.0, onA, a.xy, c.xy, at(0.0, 2.0), fallA, fallC);
        fallColumn(1.0, onB, b.xy, d.xy, at(1.0, 2.0), fallB, fallD);
    }

    // Reactions, each cell with its own share of the block's noise.
    bool fire = a.x == FIRE || b.x == FIRE || c.x == FIRE || d.x == FIRE;
    bool water = a.x == WATER || b.x == WATER || c.x == WATER || d.x == WATER;
    bool plant = a.x == PLANT || b.x == PLANT || c.x == PLANT || d.x == PLANT;
    bool smolder = a.x == SMOLDER || b.x == SMOLDER || c.x == SMOLDER || d.x == SMOLDER;
    bool air = a.x == AIR || b.x == AIR || c.x == AIR || d.x == AIR;
    float r = bytes.y * 256.0 + bytes.z;
    float na = react(a.x, r, AIR, fire, water, plant, smolder, air);
    float nb = react(b.x, mod(r + 16411.0, 65536.0), AIR, fire, water, plant, smolder, air);
    float nc = react(c.x, mod(r + 32822.0, 65536.0), a.x, fire, water, plant, smolder, air);
    float nd = react(d.x, mod(r + 49233.0, 65536.0), b.x, fire, water, plant, smolder, air);
    a = reacted(a, na);
    b = reacted(b, nb);
    c = reacted(c, nc);
    d = reacted(d, nd);

    // Cells a falling run claims neither react nor move with the block: the block sees walls.
    if (!waterOnly) {
        if (fallA.z > 0.5) a = vec3(WALL, 0.0, 0.0);
        if (fallB.z > 0.5) b = vec3(WALL, 0.0, 0.0);
        if (fallC.z > 0.5) c = vec3(WALL, 0.0, 0.0);
        if (fallD.z > 0.5) d = vec3(WALL, 0.0, 0.0);
    }

    // The lower row flows first where the mover rests, and the gap it leaves is not filled from
    // above in the same step, so gaps cross the body of water sideways and deep water flows too.
    if (c.x == WATER ? !sinks(c.x, at(0.0, 2.0).x) : !sinks(d.x, at(1.0, 2.0).x)) {
        // How far along the row still water looks: any distance from 2 to 257, near ones more
        // often, so that no slope stays out of sight.
        float reach = 2.0 + mod(more.x, floor(exp2(1.0 + mod(floor(more.y / 4.0), 8.0)) + 0.5));
        bool slopeC = still(c, d, a.x) && slopes(0.0, 1.0, 1.0, at(1.0, 2.0).x, reach);
        bool slopeD = still(d, c, b.x) && slopes(1.0, 1.0, -1.0, at(0.0, 2.0).x, reach);
        flow(c, d, a.x == WATER, b.x == WATER, slopeC, slopeD);
    }
    bool flowed = c.z > 0.5;
    // Falling (and rising, for what is lighter than air).
    if (!flowed && sinks(a.x, c.x) && bytes.y < fallChance(a.x, c.x)) exchange(a, c);
    if (!flowed && sinks(b.x, d.x) && bytes.z < fallChance(b.x, d.x)) exchange(b, d);
    // Sliding down a diagonal where the cell straight below holds; water only the way it flows.
    if (sinks(a.x, d.x) && !sinks(a.x, c.x) && slide < slideChance(a.x) * 0.5 && a.y != -1.0) {
        if (a.x == WATER) a.y = 1.0;
        exchange(a, d);
    } else if (sinks(b.x, c.x) && !sinks(b.x, d.x) && slide < slideChance(b.x) * 0.5 &&
               b.y != 1.0) {
        if (b.x == WATER) b.y = -1.0;
        exchange(b, c);
    }
    // Other movers than water spread sideways without memory: the lower row, then the upper
    // row where it rests.
    float heavy;
    if ((sinks(c.x, d.x) || sinks(d.x, c.x)) && c.x != WATER && d.x != WATER) {
        heavy = density(c.x) > density(d.x) ? c.x : d.x;
        if (mod(bytes.y + bytes.z, 256.0) < spreadChance(heavy)) exchange(c, d);
    }
    vec2 aboveA = at(0.0, -1.0);
    vec2 aboveB = at(1.0, -1.0);
    if (a.x == WATER || b.x == WATER) {
        if (a.x == WATER ? !sinks(a.x, c.x) : !sinks(b.x, d.x)) {
            float reach = 2.0 + mod(more.x, floor(exp2(1.0 + floor(more.y / 32.0)) + 0.5));
            bool slopeA = still(a, b, aboveA.x) && slopes(0.0, 0.0, 1.0, d.x, reach);
            bool slopeB = still(b, a, aboveB.x) && slopes(1.0, 0.0, -1.0, c.x, reach);
            flow(a, b, aboveA.x == WATER, aboveB.x == WATER, slopeA, slopeB);
        }
    } else if (sinks(a.x, b.x) || sinks(b.x, a.x)) {
        heavy = density(a.x) > density(b.x) ? a.x : b.x;
        bool rests = heavy == a.x ? !sinks(a.x, c.x) : !sinks(b.x, d.x);
        if (rests && mod(bytes.y + 3.0 * bytes.z + bytes.x, 256.0) < spreadChance(heavy)) {
            exchange(a, b);
        }
    }

    // Turns, in the order a, b, c, d, each seeing the turns before it.
    float chosen = more.x < CALM ? mod(more.y, 4.0) : -1.0;
    a = turn(a, at(-1.0, 0.0), b.xy, aboveA.x, more.z < STOP, chosen == 0.0);
    b = turn(b, a.xy, at(2.0, 0.0), aboveB.x, mod(more.z + 64.0, 256.0) < STOP, chosen == 1.0);
    c = turn(c, at(-1.0, 1.0), d.xy, a.x, mod(more.z + 128.0, 256.0) < STOP, chosen == 2.0);
    d = turn(d, c.xy, at(2.0, 1.0), b.x, mod(more.z + 192.0, 256.0) < STOP, chosen == 3.0);

    entrain(a, fallA, fallB, onA.x);
    entrain(b, fallB, fallA, onB.x);
    entrain(c, fallC, fallD, onC);
    entrain(d, fallD, fallC, onD);

    // Back to the grid: this fragment's own cell, its flow turned back with the block.
    vec3 w = fallD.z > 0.5 ? fallD : d;
    if (p == place(0.0, 0.0)) w = fallA.z > 0.5 ? fallA : a;
    else if (p == place(1.0, 0.0)) w = fallB.z > 0.5 ? fallB : b;
    else if (p == place(0.0, 1.0)) w = fallC.z > 0.5 ? fallC : c;
    float g = w.x / 7.0 + w.y * sense * FLOW_LEVELS / 255.0;
    gl_FragColor = vec4(vec3(g), 1.0);
}
