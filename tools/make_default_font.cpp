// Makes the engine's default font from a TrueType face: a signed-distance-field page image
// (white, the field in alpha; 0.5 on the outline, rising inwards) and its descriptor in the
// text form the font loader reads.
//
// Run from the project root as tools/make-default-font.sh, which builds this file with
//   g++ -std=c++20 -O2 -Wall -Wextra tools/make_default_font.cpp -o build/make_default_font
//       $(pkg-config --cflags --libs freetype2) -isystem /usr/include/stb
// and then runs
//   build/make_default_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf assets/defaultfont
//
// The output depends only on the face file: glyphs are placed in a fixed order, numbers are
// printed in the C locale, and nothing reads the clock.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int point_size = 32;
// Pixels of distance field around every glyph; the field spans `spread` pixels on either
// side of the outline, so effects such as outlines have room to grow. Boxes touch on the
// page: their edge pixels lie far outside every outline, so filtering across them is safe.
constexpr int padding = 3;
constexpr double spread = 3.0;
// The outline is rasterised this many times finer than the page before distances are taken.
constexpr int oversample = 16;
constexpr int page_width = 275;
constexpr int page_height = 512;
constexpr const char* page_file = "default.png";

struct Glyph {
    uint32_t code_point = 0;
    FT_UInt index = 0;
    double advance = 0;
    // Box on the pixel grid, y upwards from the baseline, padding included.
    int left = 0, bottom = 0, width = 0, height = 0;
    std::vector<uint8_t> field;  // width x height, top row first
    int x = 0, y = 0;            // place on the page
};

void check(FT_Error error, const char* what) {
    if (error)
        throw std::runtime_error(std::string(what) + " failed (FreeType error " +
                                 std::to_string(error) + ")");
}

// Squared distances to the nearest zero of `f` along one row or column (the lower envelope
// of parabolas, after Felzenszwalb and Huttenlocher).
void distance_1d(const std::vector<double>& f, std::vector<double>& d) {
    const int n = static_cast<int>(f.size());
    std::vector<int> v(n);
    std::vector<double> z(n + 1);
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    for (int q = 1; q < n; ++q) {
        double s = 0;
        for (;;) {
            s = ((f[q] + double(q) * q) - (f[v[k]] + double(v[k]) * v[k])) / (2.0 * q - 2.0 * v[k]);
            if (s > z[k] || k == 0) break;
            --k;
        }
        if (s <= z[k]) {  // only when k == 0 and the first parabola is buried
            v[0] = q;
            z[1] = std::numeric_limits<double>::infinity();
            continue;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        double dq = q - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

// Squared distance from every pixel to the nearest pixel where `seed` holds.
std::vector<double> distance_2d(const std::vector<bool>& seed, int width, int height) {
    const double far = 1e20;
    std::vector<double> grid(seed.size());
    for (size_t i = 0; i < seed.size(); ++i) grid[i] = seed[i] ? 0 : far;
    std::vector<double> f(std::max(width, height)), d(std::max(width, height));
    for (int x = 0; x < width; ++x) {
        f.resize(height);
        d.resize(height);
        for (int y = 0; y < height; ++y) f[y] = grid[size_t(y) * width + x];
        distance_1d(f, d);
        for (int y = 0; y < height; ++y) grid[size_t(y) * width + x] = d[y];
    }
    f.resize(width);
    d.resize(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) f[x] = grid[size_t(y) * width + x];
        distance_1d(f, d);
        for (int x = 0; x < width; ++x) grid[size_t(y) * width + x] = d[x];
    }
    return grid;
}

void render_field(FT_Library library, FT_Face face, Glyph& glyph) {
    check(FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), "load");
    FT_Outline& outline = face->glyph->outline;
    // Box corner to the origin, in 26.6 units of the finer grid.
    FT_Outline_Translate(&outline, -FT_Pos(glyph.left) * oversample * 64,
                         -FT_Pos(glyph.bottom) * oversample * 64);

    const int fine_w = glyph.width * oversample;
    const int fine_h = glyph.height * oversample;
    std::vector<uint8_t> coverage(size_t(fine_w) * fine_h);
    FT_Bitmap bitmap{};
    bitmap.width = static_cast<unsigned>(fine_w);
    bitmap.rows = static_cast<unsigned>(fine_h);
    bitmap.pitch = fine_w;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    check(FT_Outline_Get_Bitmap(library, &outline, &bitmap), "rasterise");

    std::vector<bool> inside(coverage.size()), outside(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) {
        inside[i] = coverage[i] >= 128;
        outside[i] = !inside[i];
    }
    std::vector<double> to_inside = distance_2d(inside, fine_w, fine_h);
    std::vector<double> to_outside = distance_2d(outside, fine_w, fine_h);

    glyph.field.assign(size_t(glyph.width) * glyph.height, 0);
    for (int row = 0; row < glyph.height; ++row) {
        for (int col = 0; col < glyph.width; ++col) {
            double sum = 0;
            for (int fy = row * oversample; fy < (row + 1) * oversample; ++fy) {
                for (int fx = col * oversample; fx < (col + 1) * oversample; ++fx) {
                    size_t i = size_t(fy) * fine_w + fx;
                    sum += inside[i] ? std::sqrt(to_outside[i]) - 0.5
                                     : -(std::sqrt(to_inside[i]) - 0.5);
                }
            }
            double distance = sum / (oversample * oversample) / oversample;
            double alpha = std::clamp(0.5 + distance / (2 * spread), 0.0, 1.0);
            glyph.field[size_t(row) * glyph.width + col] =
                static_cast<uint8_t>(std::lround(alpha * 255));
        }
    }
}

// Skyline packing, best fit, tallest glyphs first.
void pack(std::vector<Glyph>& glyphs) {
    std::vector<stbrp_rect> rects;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].width == 0) continue;
        stbrp_rect rect{};
        rect.id = static_cast<int>(i);
        rect.w = glyphs[i].width;
        rect.h = glyphs[i].height;
        rects.push_back(rect);
    }
    std::vector<stbrp_node> nodes(page_width);
    stbrp_context context;
    stbrp_init_target(&context, page_width, page_height, nodes.data(),
                      static_cast<int>(nodes.size()));
    stbrp_setup_heuristic(&context, STBRP_HEURISTIC_Skyline_BF_sortHeight);
    if (!stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())))
        throw std::runtime_error("glyphs do not fit on a " + std::to_string(page_width) + "x" +
                                 std::to_string(page_height) + " page");
    for (const stbrp_rect& rect : rects) {
        glyphs[size_t(rect.id)].x = rect.x;
        glyphs[size_t(rect.id)].y = rect.y;
    }
}

// Two decimals at most, no trailing zeros, no "-0".
std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string result = text;
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result == "-0" ? "0" : result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <font.ttf> <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::string folder = argv[2];
        FT_Library library;
        check(FT_Init_FreeType(&library), "init");
        FT_Face face;
        check(FT_New_Face(library, argv[1], 0, &face), "open face");
        const double scale = double(point_size) / face->units_per_EM;

        std::vector<uint32_t> code_points;
        for (uint32_t c = 0x20; c <= 0x7E; ++c) code_points.push_back(c);
        for (uint32_t c = 0xA0; c <= 0xFF; ++c) code_points.push_back(c);
        code_points.push_back(0x2022);

        // Metrics from the unscaled outlines, so that they do not depend on hinting.
        std::vector<Glyph> glyphs;
        for (uint32_t c : code_points) {
            Glyph glyph;
            glyph.code_point = c;
            glyph.index = FT_Get_Char_Index(face, c);
            if (glyph.index == 0)
                throw std::runtime_error("the face has no glyph for U+" + std::to_string(c));
            check(FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_SCALE), "load unscaled");
            glyph.advance = face->glyph->metrics.horiAdvance * scale;
            if (face->glyph->outline.n_points > 0) {
                FT_BBox box;
                check(FT_Outline_Get_BBox(&face->glyph->outline, &box), "bounding box");
                glyph.left = int(std::floor(box.xMin * scale)) - padding;
                glyph.bottom = int(std::floor(box.yMin * scale)) - padding;
                glyph.width = int(std::ceil(box.xMax * scale)) + padding - glyph.left;
                glyph.height = int(std::ceil(box.yMax * scale)) + padding - glyph.bottom;
            }
            glyphs.push_back(std::move(glyph));
        }

        check(FT_Set_Pixel_Sizes(face, 0, point_size * oversample), "size");
        for (Glyph& glyph : glyphs)
            if (glyph.width > 0) render_field(library, face, glyph);

        pack(glyphs);

        std::vector<uint8_t> page(size_t(page_width) * page_height * 4, 0);
        for (size_t i = 0; i < page.size(); i += 4) page[i] = page[i + 1] = page[i + 2] = 255;
        for (const Glyph& glyph : glyphs)
            for (int row = 0; row < glyph.height; ++row)
                for (int col = 0; col < glyph.width; ++col)
                    page[(size_t(glyph.y + row) * page_width + glyph.x + col) * 4 + 3] =
                        glyph.field[size_t(row) * glyph.width + col];
        const std::string page_path = folder + "/" + page_file;
        if (!stbi_write_png(page_path.c_str(), page_width, page_height, 4, page.data(),
                            page_width * 4))
            throw std::runtime_error("cannot write " + page_path);

        const double base = face->ascender * scale;
        std::vector<std::string> lines;
        lines.push_back("info face=\"default\" size=" + std::to_string(point_size) +
                        " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1"
                        " padding=" +
                        std::to_string(padding) + "," + std::to_string(padding) + "," +
                        std::to_string(padding) + "," + std::to_string(padding) + " spacing=0,0");
        lines.push_back("common lineHeight=" + number(face->height * scale) +
                        " base=" + number(base) + " scaleW=" + std::to_string(page_width) +
                        " scaleH=" + std::to_string(page_height) + " pages=1 packed=0");
        lines.push_back("page id=0 file=\"" + std::string(page_file) + "\"");
        lines.push_back("chars count=" + std::to_string(glyphs.size()));
        for (const Glyph& glyph : glyphs) {
            bool empty = glyph.width == 0;
            lines.push_back("char id=" + std::to_string(glyph.code_point) +
                            " x=" + std::to_string(glyph.x) + " y=" + std::to_string(glyph.y) +
                            " width=" + std::to_string(glyph.width) +
                            " height=" + std::to_string(glyph.height) +
                            " xoffset=" + number(empty ? 0 : glyph.left) +
                            " yoffset=" + number(empty ? 0 : base - (glyph.bottom + glyph.height)) +
                            " xadvance=" + number(glyph.advance) + " page=0 chnl=15");
        }

        std::vector<std::string> kernings;
        if (FT_HAS_KERNING(face)) {
            for (const Glyph& first : glyphs) {
                for (const Glyph& second : glyphs) {
                    FT_Vector kerning;
                    check(FT_Get_Kerning(face, first.index, second.index, FT_KERNING_UNSCALED,
                                         &kerning),
                          "kerning");
                    std::string amount = number(kerning.x * scale);
                    if (amount == "0") continue;
                    kernings.push_back("kerning first=" + std::to_string(first.code_point) +
                                       " second=" + std::to_string(second.code_point) +
                                       " amount=" + amount);
                }
            }
        }
        lines.push_back("kernings count=" + std::to_string(kernings.size()));
        lines.insert(lines.end(), kernings.begin(), kernings.end());

        // CR LF between lines and none after the last one.
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
        const std::string descriptor_path = folder + "/default.fnt";
        std::ofstream out(descriptor_path, std::ios::binary);
        out << text;
        if (!out.flush()) throw std::runtime_error("cannot write " + descriptor_path);

        std::fprintf(stderr, "%zu glyphs, %zu kernings\n", glyphs.size(), kernings.size());
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_default_font: %s\n", error.what());
        return 1;
    }
    return 0;
}
