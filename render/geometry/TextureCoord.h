#pragma once

#include <memory>
#include <string>

namespace pigment::geometry {

class TextureCoord;
using TextureCoordPtr = std::shared_ptr<TextureCoord>;

// One texture coordinate of four components: u and v across and down the
// texture (0 to 1), w and t passed to the stream as they are. Plain values:
// changing one notifies nobody.
class TextureCoord {
public:
    static TextureCoordPtr create(double u = 0, double v = 0, double w = 0, double t = 0);

    // Only this class can make the token: the coordinate and its count share one allocation.
    class Made {
        friend class TextureCoord;
        friend class VertexBlock;
        Made() = default;
    };
    TextureCoord(Made, double u, double v, double w, double t) : u(u), v(v), w(w), t(t) {}

    TextureCoord(const TextureCoord&) = delete;
    TextureCoord& operator=(const TextureCoord&) = delete;

    double u = 0;
    double v = 0;
    double w = 0;
    double t = 0;

    TextureCoordPtr clone() const;
    TextureCoord& set(double u, double v, double w, double t);
    // w and t keep their values.
    TextureCoord& set_uv(double u, double v);
    // "{ u:0.5, v:0.25 }"; w and t are not shown.
    std::string toString() const;
};

}  // namespace pigment::geometry
