varying vec2 tcoord;
varying vec4 color;

void main(void) {
    gl_FragColor = color;
}
