#pragma once

#include <memory>
#include <string>

namespace pigment {

class Shader;

// The vertex and fragment texts that a default shader was built from.
struct ShaderSources {
    std::string vert;
    std::string frag;
};

struct DefaultShader {
    std::shared_ptr<Shader> shader;
    ShaderSources source;
};

// The renderer's three default programs with their sources. Shader reloads take the built-in
// ids "default" and "textured" from here.
struct DefaultShaders {
    DefaultShader plain;
    DefaultShader textured;
    DefaultShader bitmapfont;
};

}  // namespace pigment
