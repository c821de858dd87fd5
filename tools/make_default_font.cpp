// Makes a font from a TrueType face: page images (white, the glyphs in alpha) and a descriptor
// in the text form the font loader reads.
//
// The engine's default font is a signed-distance-field page (0.5 on the outline, rising
// inwards). Run from the project root as tools/make-default-font.sh, which builds this file with
//   g++ -std=c++20 -O2 -Wall -Wextra tools/make_default_font.cpp -o build/make_default_font
//       $(pkg-config --cflags --libs freetype2) -isystem /usr/include/stb
// and then runs
//   build/make_default_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf assets/defaultfont
//
// With --coverage it makes a plain coverage font instead: FreeType's own anti-aliased raster of
// each unhinted glyph at a pixel size, whole-pixel metrics and kernings, packed on as many pages
// of the given size as the glyphs need (tools/make-test-fonts.sh makes the test fixtures so):
//   build/make_default_font --coverage <face.ttf> <folder> <name> <pixel size>
//       <page width> <page height> <code points, e.g. 32-126,233>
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

struct Glyph {
    uint32_t code_point = 0;
    FT_UInt index = 0;
    // Box on the pixel grid, y upwards from the baseline, padding included.
    int left = 0, bottom = 0, width = 0, height = 0;
    std::vector<uint8_t> field;  // width x height, top row first
    int x = 0, y = 0, page = 0;  // place on the pages
    // As printed in the descriptor; an empty glyph has no offsets.
    std::string xoffset = "0", yoffset = "0", xadvance = "0";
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

// Skyline packing, best fit, tallest glyphs first, onto pages of the given size: what does not
// fit on one page goes on the next. Each box keeps `gap` pixels free on its right and below.
// Returns the number of pages.
int pack(std::vector<Glyph>& glyphs, int page_width, int page_height, int gap, bool one_page) {
    std::vector<size_t> left;
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].width > 0) left.push_back(i);
    int page = 0;
    for (; !left.empty(); ++page) {
        std::vector<stbrp_rect> rects;
        for (size_t i : left) {
            stbrp_rect rect{};
            rect.id = static_cast<int>(i);
            rect.w = glyphs[i].width + gap;
            rect.h = glyphs[i].height + gap;
            rects.push_back(rect);
        }
        std::vector<stbrp_node> nodes(static_cast<size_t>(page_width));
        stbrp_context context;
        stbrp_init_target(&context, page_width, page_height, nodes.data(),
                          static_cast<int>(nodes.size()));
        stbrp_setup_heuristic(&context, STBRP_HEURISTIC_Skyline_BF_sortHeight);
        bool all = stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()));
        if (!all && one_page)
            throw std::runtime_error("glyphs do not fit on a " + std::to_string(page_width) + "x" +
                                     std::to_string(page_height) + " page");
        left.clear();
        for (const stbrp_rect& rect : rects) {
            Glyph& glyph = glyphs[size_t(rect.id)];
            if (!rect.was_packed) {
                left.push_back(size_t(rect.id));
                continue;
            }
            glyph.x = rect.x;
            glyph.y = rect.y;
            glyph.page = page;
        }
        if (left.size() == rects.size()) throw std::runtime_error("a glyph is larger than a page");
        std::sort(left.begin(), left.end());
    }
    return std::max(page, 1);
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

// The pages as PNG files `<folder>/<file>`: white, each glyph's raster in alpha.
void write_pages(const std::vector<Glyph>& glyphs, const std::vector<std::string>& files,
                 const std::string& folder, int page_width, int page_height) {
    for (size_t index = 0; index < files.size(); ++index) {
        std::vector<uint8_t> page(size_t(page_width) * page_height * 4, 0);
        for (size_t i = 0; i < page.size(); i += 4) page[i] = page[i + 1] = page[i + 2] = 255;
        for (const Glyph& glyph : glyphs) {
            if (glyph.width == 0 || glyph.page != int(index)) continue;
            for (int row = 0; row < glyph.height; ++row)
                for (int col = 0; col < glyph.width; ++col)
                    page[(size_t(glyph.y + row) * page_width + glyph.x + col) * 4 + 3] =
                        glyph.field[size_t(row) * glyph.width + col];
        }
        const std::string path = folder + "/" + files[index];
        if (!stbi_write_png(path.c_str(), page_width, page_height, 4, page.data(), page_width * 4))
            throw std::runtime_error("cannot write " + path);
    }
}

// The descriptor's lines after "info": common, pages, chars and kernings. `kerning` gives a
// pair's amount as it is to be printed, "0" for none.
template <class Kerning>
std::vector<std::string> descriptor_body(const std::vector<Glyph>& glyphs,
                                         const std::vector<std::string>& files,
                                         const std::string& line_height, const std::string& base,
                                         int page_width, int page_height, Kerning kerning) {
    std::vector<std::string> lines;
    lines.push_back("common lineHeight=" + line_height + " base=" + base + " scaleW=" +
                    std::to_string(page_width) + " scaleH=" + std::to_string(page_height) +
                    " pages=" + std::to_string(files.size()) + " packed=0");
    for (size_t i = 0; i < files.size(); ++i)
        lines.push_back("page id=" + std::to_string(i) + " file=\"" + files[i] + "\"");
    lines.push_back("chars count=" + std::to_string(glyphs.size()));
    for (const Glyph& glyph : glyphs)
        lines.push_back("char id=" + std::to_string(glyph.code_point) +
                        " x=" + std::to_string(glyph.x) + " y=" + std::to_string(glyph.y) +
                        " width=" + std::to_string(glyph.width) +
                        " height=" + std::to_string(glyph.height) + " xoffset=" + glyph.xoffset +
                        " yoffset=" + glyph.yoffset + " xadvance=" + glyph.xadvance +
                        " page=" + std::to_string(glyph.page) + " chnl=15");
    std::vector<std::string> kernings;
    for (const Glyph& first : glyphs) {
        for (const Glyph& second : glyphs) {
            std::string amount = kerning(first, second);
            if (amount == "0") continue;
            kernings.push_back("kerning first=" + std::to_string(first.code_point) + " second=" +
                               std::to_string(second.code_point) + " amount=" + amount);
        }
    }
    lines.push_back("kernings count=" + std::to_string(kernings.size()));
    lines.insert(lines.end(), kernings.begin(), kernings.end());
    std::fprintf(stderr, "%zu glyphs, %zu kernings, %zu pages\n", glyphs.size(), kernings.size(),
                 files.size());
    return lines;
}

// CR LF between lines and none after the last one.
void write_descriptor(const std::vector<std::string>& lines, const std::string& path) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

FT_UInt glyph_index(FT_Face face, uint32_t code_point) {
    FT_UInt index = FT_Get_Char_Index(face, code_point);
    if (index == 0)
        throw std::runtime_error("the face has no glyph for U+" + std::to_string(code_point));
    return index;
}

// "32-126,233" as the list of its code points, in order.
std::vector<uint32_t> parse_code_points(const std::string& text) {
    std::vector<uint32_t> points;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        const size_t dash = item.find('-');
        const uint32_t first = uint32_t(std::stoul(item.substr(0, dash)));
        const uint32_t last =
            dash == std::string::npos ? first : uint32_t(std::stoul(item.substr(dash + 1)));
        for (uint32_t c = first; c <= last; ++c) points.push_back(c);
        at = end + 1;
    }
    return points;
}

// The engine's default font: one distance-field page.
void make_field_font(FT_Library library, FT_Face face, const std::string& folder) {
    constexpr int page_width = 275;
    constexpr int page_height = 512;
    const double scale = double(point_size) / face->units_per_EM;

    std::vector<uint32_t> code_points;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) code_points.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) code_points.push_back(c);
    code_points.push_back(0x2022);

    // Metrics from the unscaled outlines, so that they do not depend on hinting.
    const double base = face->ascender * scale;
    std::vector<Glyph> glyphs;
    for (uint32_t c : code_points) {
        Glyph glyph;
        glyph.code_point = c;
        glyph.index = glyph_index(face, c);
        check(FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_SCALE), "load unscaled");
        glyph.xadvance = number(face->glyph->metrics.horiAdvance * scale);
        if (face->glyph->outline.n_points > 0) {
            FT_BBox box;
            check(FT_Outline_Get_BBox(&face->glyph->outline, &box), "bounding box");
            glyph.left = int(std::floor(box.xMin * scale)) - padding;
            glyph.bottom = int(std::floor(box.yMin * scale)) - padding;
            glyph.width = int(std::ceil(box.xMax * scale)) + padding - glyph.left;
            glyph.height = int(std::ceil(box.yMax * scale)) + padding - glyph.bottom;
            glyph.xoffset = number(glyph.left);
            glyph.yoffset = number(base - (glyph.bottom + glyph.height));
        }
        glyphs.push_back(std::move(glyph));
    }

    check(FT_Set_Pixel_Sizes(face, 0, point_size * oversample), "size");
    for (Glyph& glyph : glyphs)
        if (glyph.width > 0) render_field(library, face, glyph);

    pack(glyphs, page_width, page_height, 0, true);
    const std::vector<std::string> files = {"default.png"};
    write_pages(glyphs, files, folder, page_width, page_height);

    std::vector<std::string> lines;
    lines.push_back("info face=\"default\" size=" + std::to_string(point_size) +
                    " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1"
                    " padding=" +
                    std::to_string(padding) + "," + std::to_string(padding) + "," +
                    std::to_string(padding) + "," + std::to_string(padding) + " spacing=0,0");
    const bool kerns = FT_HAS_KERNING(face);
    auto kerning = [&](const Glyph& first, const Glyph& second) {
        if (!kerns) return std::string("0");
        FT_Vector amount;
        check(FT_Get_Kerning(face, first.index, second.index, FT_KERNING_UNSCALED, &amount),
              "kerning");
        return number(amount.x * scale);
    };
    std::vector<std::string> body = descriptor_body(glyphs, files, number(face->height * scale),
                                                    number(base), page_width, page_height, kerning);
    lines.insert(lines.end(), body.begin(), body.end());
    write_descriptor(lines, folder + "/default.fnt");
}

// A coverage font: FreeType's raster of every unhinted glyph at `pixels` per em, with its
// metrics and kernings rounded to whole pixels, on pages named `<name>_<page>.png`.
void make_coverage_font(FT_Face face, const std::string& folder, const std::string& name,
                        int pixels, int page_width, int page_height,
                        const std::vector<uint32_t>& code_points) {
    check(FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)), "size");
    const double scale = double(pixels) / face->units_per_EM;
    const int base = int(std::lround(face->ascender * scale));

    std::vector<Glyph> glyphs;
    for (uint32_t c : code_points) {
        Glyph glyph;
        glyph.code_point = c;
        glyph.index = glyph_index(face, c);
        check(FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), "load");
        check(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), "render");
        const FT_GlyphSlot slot = face->glyph;
        glyph.xadvance = std::to_string(std::lround(slot->linearHoriAdvance / 65536.0));
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.width > 0 && bitmap.rows > 0) {
            glyph.width = int(bitmap.width);
            glyph.height = int(bitmap.rows);
            glyph.field.resize(size_t(glyph.width) * glyph.height);
            for (int row = 0; row < glyph.height; ++row)
                for (int col = 0; col < glyph.width; ++col)
                    glyph.field[size_t(row) * glyph.width + col] =
                        bitmap.buffer[row * bitmap.pitch + col];
            glyph.xoffset = std::to_string(slot->bitmap_left);
            glyph.yoffset = std::to_string(base - slot->bitmap_top);
        }
        glyphs.push_back(std::move(glyph));
    }

    // One free pixel between boxes, so that filtering at a box's edge reads no neighbour.
    const int pages = pack(glyphs, page_width, page_height, 1, false);
    std::vector<std::string> files;
    for (int i = 0; i < pages; ++i) files.push_back(name + "_" + std::to_string(i) + ".png");
    write_pages(glyphs, files, folder, page_width, page_height);

    std::vector<std::string> lines;
    lines.push_back("info face=\"" + name + "\" size=" + std::to_string(pixels) +
                    " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1"
                    " padding=0,0,0,0 spacing=1,1");
    const bool kerns = FT_HAS_KERNING(face);
    auto kerning = [&](const Glyph& first, const Glyph& second) {
        if (!kerns) return std::string("0");
        FT_Vector amount;
        check(FT_Get_Kerning(face, first.index, second.index, FT_KERNING_UNFITTED, &amount),
              "kerning");
        return std::to_string(std::lround(amount.x / 64.0));
    };
    std::vector<std::string> body =
        descriptor_body(glyphs, files, std::to_string(std::lround(face->height * scale)),
                        std::to_string(base), page_width, page_height, kerning);
    lines.insert(lines.end(), body.begin(), body.end());
    write_descriptor(lines, folder + "/" + name + ".fnt");
}

}  // namespace

int main(int argc, char** argv) {
    const bool coverage = argc > 1 && std::string(argv[1]) == "--coverage";
    if (coverage ? argc != 9 : argc != 3) {
        std::fprintf(stderr,
                     "usage: %s <font.ttf> <output folder>\n"
                     "       %s --coverage <font.ttf> <output folder> <name> <pixel size>"
                     " <page width> <page height> <code points>\n",
                     argv[0], argv[0]);
        return 2;
    }
    try {
        FT_Library library;
        check(FT_Init_FreeType(&library), "init");
        FT_Face face;
        check(FT_New_Face(library, argv[coverage ? 2 : 1], 0, &face), "open face");
        if (coverage)
            make_coverage_font(face, argv[3], argv[4], std::stoi(argv[5]), std::stoi(argv[6]),
                               std::stoi(argv[7]), parse_code_points(argv[8]));
        else
            make_field_font(library, face, argv[2]);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_default_font: %s\n", error.what());
        return 1;
    }
    return 0;
}
