// A cell's colour. The grey comes from the texture (the world) or from the vertex colour
// (swatches and rings on a white texture), and decodes as the world step reads it.
uniform sampler2D tex0;

varying vec2 tcoord;
varying vec4 color;

void main(void) {
    float grey = texture2D(tex0, tcoord).r * color.r;
    float id = floor(grey * 7.0 + 0.5);
    vec3 shown = vec3(0.97, 0.97, 0.95);               // air
    if (id == 0.0) shown = vec3(1.0, 0.45, 0.1);       // fire
    else if (id == 1.0) shown = vec3(0.78, 0.84, 0.9); // steam
    else if (id == 3.0) shown = vec3(0.16, 0.4, 0.88); // water
    else if (id == 4.0) shown = vec3(0.87, 0.74, 0.45);// sand
    else if (id == 5.0) shown = vec3(0.34, 0.33, 0.32);// wall
    else if (id == 6.0) shown = vec3(0.2, 0.62, 0.22); // plant
    else if (id == 7.0) shown = vec3(0.5, 0.16, 0.1);  // smouldering
    gl_FragColor = vec4(shown, color.a);
}
