attribute vec3 vertexPosition;
attribute vec2 vertexTCoord;
attribute vec4 vertexColor;
attribute vec3 vertexNormal;

uniform mat4 projectionMatrix;
uniform mat4 modelViewMatrix;

varying vec2 tcoord;
varying vec4 color;

void main(void) {
    gl_Position = projectionMatrix * modelViewMatrix * vec4(vertexPosition, 1.0);
    tcoord = vertexTCoord;
    color = vertexColor;
    // Read though unused: no stream feeds the normal, yet it stays in the interface.
    vec3 normal = vertexNormal;
    gl_PointSize = 1.0;
}
