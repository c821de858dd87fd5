#version 330 core

in vec2 tcoord;
in vec4 color;

out vec4 frag;

void main(void) {
    frag = color;
}
