// The brush fills the cells it covers with the grey it is drawn in.
varying vec2 tcoord;
varying vec4 color;

void main(void) {
    gl_FragColor = vec4(color.rgb, 1.0);
}
