#include "render/BitmapFont.h"

#include <algorithm>
#include <any>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "utilities/base/DebugError.h"
#include "utilities/base/resource/ResourceCache.h"
#include "utilities/importers/bitmapfont/BitmapFontParser.h"
#include "utilities/unitext/Utf8Impl.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/systems/assets/AssetText.h"
#include "platform/text/Path.h"
#include "platform/text/Split.h"
#include "platform/types/Error.h"
#include "render/Services.h"

namespace pigment {

namespace {

using kiln::DebugError;
using kiln::importers::bitmapfont::BitmapFontParser;
using kiln::resource::ResourceState;
using loom::api::Promise;

const char* const pages_reason =
    "BitmapFont create from pages + font_data requires both of those options";

// The text before the last path separator; "" when there is none.
std::string directory_of(const std::string& id) {
    size_t separator = id.find_last_of("/\\");
    return separator == std::string::npos ? "" : id.substr(0, separator);
}

// A loaded page as the cache hands it over.
TexturePtr texture_of(const std::any& value) {
    if (const auto* texture = std::any_cast<TexturePtr>(&value)) return *texture;
    if (const auto* resource = std::any_cast<std::shared_ptr<kiln::resource::Resource>>(&value))
        return std::dynamic_pointer_cast<Texture>(*resource);
    return nullptr;
}

// The load of one page: the cached texture reloads itself, any other is loaded by the cache.
std::shared_ptr<Promise> load_page(const std::shared_ptr<kiln::resource::ResourceCache>& cache,
                                   const std::string& path) {
    using loom::types::Error;
    if (!cache)
        return Promise::reject(
            Error::error("BitmapFont: no resource cache to load `" + path + "`"));
    auto cached = cache->cache.find(path);
    if (cached == cache->cache.end()) return cache->load_texture(path);
    auto texture = std::dynamic_pointer_cast<Texture>(cached->second);
    if (!texture)
        return Promise::reject(Error::error("BitmapFont: `" + path + "` is not a texture"));
    auto reloading = texture->reload();
    // A resource that cannot reload itself answers null; it is taken as it is.
    if (!reloading) reloading = Promise::resolve(texture);
    // The font gives a reference back for every page when it clears, so a page it shares
    // with others must gain one here, or the font would destroy it under them.
    reloading->then([texture](const std::any&) { texture->set_ref(texture->ref + 1); });
    return reloading;
}

// Text is drawn from one page texture, so a font whose glyphs lie on several pages would draw
// the glyphs of the others from the wrong page: why it is refused, or nothing.
std::optional<std::string> several_pages(const BitmapFont::FontInfo& info) {
    std::set<int32_t> pages;
    for (const auto& [code_point, glyph] : info.chars) pages.insert(glyph.page.value_or(0));
    if (pages.empty() || (pages.size() == 1 && *pages.begin() == 0)) return std::nullopt;
    const std::string where = pages.size() == 1 ? "page " + std::to_string(*pages.begin())
                                                : std::to_string(pages.size()) + " pages";
    return "its glyphs lie on " + where +
           ", and only a font whose glyphs all lie on page 0 can be drawn";
}

}  // namespace

BitmapFontPtr BitmapFont::create(BitmapFontOptions& options) {
    options.resource_type = kiln::resource::ResourceType::font;
    BitmapFontPtr font(new BitmapFont());
    font->construct_resource(options, Services::resources);
    font->texture_path = options.texture_path ? *options.texture_path : directory_of(font->id);

    if (options.pages && !options.font_data)
        DebugError::fail_null("_options.font_data", pages_reason);
    if (options.font_data) {
        if (!options.pages) DebugError::fail_null("_options.pages", pages_reason);
        font->set_info(std::make_shared<FontInfo>(BitmapFontParser::parse(*options.font_data)));
        if (auto refused = several_pages(*font->info))
            throw loom::TextError("BitmapFont: cannot read `" + font->id + "`: " + *refused);
        font->apply_pages(*options.pages);
    }
    return font;
}

std::vector<int32_t> BitmapFont::code_points(std::string_view text) {
    return kiln::utils::unitext::Utf8Impl::decode_replacing(text);
}

double BitmapFont::kerning(int32_t first, int32_t second) const {
    if (!info) return 0;
    auto row = info->kernings.find(first);
    if (row == info->kernings.end()) return 0;
    auto amount = row->second.find(second);
    return amount == row->second.end() ? 0 : amount->second;
}

const BitmapFont::FontCharacter* BitmapFont::glyph(int32_t code_point) const {
    auto found = info->chars.find(code_point);
    if (found != info->chars.end()) return &found->second;
    return space_char ? &*space_char : nullptr;
}

double BitmapFont::ratio(double point_size) const {
    return point_size / info->point_size;
}

std::string BitmapFont::wrap_string_to_bounds(const std::string& string, const Rectangle* bounds,
                                              double point_size, double letter_spacing) const {
    if (!bounds) return string;
    const double space = width_of(" ", point_size, letter_spacing);
    std::string result;
    double line_width = 0;

    auto place = [&](const std::string& word) {
        double width = width_of(word, point_size, letter_spacing);
        if (width + line_width > bounds->w()) {
            result += "\n";
            line_width = 0;
        }
        result += word;
        line_width += width;
    };

    std::vector<std::string> words = loom::text::split(string, ' ');
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.find('\n') == std::string::npos) {
            place(word.empty() ? " " : word);
        } else {
            std::vector<std::string> parts = loom::text::split(word, '\n');
            for (size_t j = 0; j < parts.size(); ++j) {
                if (parts[j].empty())
                    line_width = 0;
                else
                    place(parts[j]);
                if (j + 1 < parts.size()) {
                    result += "\n";
                    line_width = 0;
                }
            }
        }
        if (i + 1 < words.size()) {
            result += " ";
            line_width += space + letter_spacing;
        }
    }
    return result;
}

double BitmapFont::width_of_line(std::string_view string, double point_size,
                                 double letter_spacing) const {
    if (!info) return 0;
    const double r = ratio(point_size);
    const std::vector<int32_t> points = code_points(string);
    double x = 0;
    double width = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const FontCharacter* g = glyph(points[i]);
        if (!g) continue;
        // The x offset counts twice, in the glyph's start and in its extent.
        double right = x + g->xoffset * r + (std::max(g->width, g->xadvance) + g->xoffset) * r;
        double advance = g->xadvance;
        if (i + 1 < points.size()) {
            advance += kerning(points[i], points[i + 1]);
            if (points[i + 1] >= 32) advance += letter_spacing;
        }
        x += advance * r;
        width = std::max(width, right);
    }
    return width;
}

double BitmapFont::width_of(std::string_view string, double point_size, double letter_spacing,
                            std::vector<double>* widths) const {
    double widest = 0;
    for (const std::string& line : loom::text::split(string, '\n')) {
        double width = width_of_line(line, point_size, letter_spacing);
        if (widths) widths->push_back(width);
        widest = std::max(widest, width);
    }
    return widest;
}

double BitmapFont::height_of(std::string_view string, double point_size,
                             double line_spacing) const {
    if (!info) return 0;
    const auto lines = std::count(string.begin(), string.end(), '\n') + 1;
    return (info->line_height + line_spacing) * ratio(point_size) * static_cast<double>(lines);
}

VectorPtr BitmapFont::dimensions_of(std::string_view string, double point_size,
                                    const VectorPtr& into, double letter_spacing,
                                    double line_spacing) const {
    DebugError::assert_not_null(into, "into");
    into->set_xy(width_of(string, point_size, letter_spacing),
                 height_of(string, point_size, line_spacing));
    return into;
}

double BitmapFont::height_of_lines(const std::vector<std::string>& lines, double point_size,
                                   double line_spacing) const {
    if (!info) return 0;
    return (info->line_height + line_spacing) * ratio(point_size) *
           static_cast<double>(lines.size());
}

double BitmapFont::line_height_to_point_size(double line_height, double line_spacing) const {
    if (!info) return 0;
    return line_height * info->point_size / (info->line_height + line_spacing);
}

void BitmapFont::clear() {
    set_info(nullptr);
    // Destroying a page may run code that reads `pages`; walk what was there.
    std::map<int32_t, TexturePtr> held;
    std::swap(held, pages);
    for (auto& [index, texture] : held)
        if (texture) texture->destroy();
}

std::shared_ptr<Promise> BitmapFont::reload() {
    auto font = std::static_pointer_cast<BitmapFont>(shared_from_this());
    return start_load<BitmapFont>([font](const std::shared_ptr<Load>& load) {
        auto fail = [load](const std::any& error) { load->fail(error); };
        auto loaded = [font, load, fail](const std::any& value) {
            auto asset = std::any_cast<std::shared_ptr<loom::systems::assets::AssetText>>(value);
            if (!load->current()) {
                asset->destroy();
                return;
            }
            // A failure of our own names the descriptor in its error.
            auto fail_reading = [font, fail](const std::string& reason) {
                fail(loom::types::Error::error("BitmapFont: cannot read `" + font->id +
                                               "`: " + reason));
            };
            // Any other is rejected with its own value, and the log says which font it ended.
            auto fail_with = [font, load, fail](const std::string& what, const std::any& error) {
                if (!load->current()) return;
                loom::api::Debug::log("BitmapFont", "font",
                                      "`" + font->id + "` " + what + ": " +
                                          loom::api::value_text(error));
                fail(error);
            };
            try {
                font->set_info(std::make_shared<FontInfo>(BitmapFontParser::parse(asset->text)));
            } catch (const loom::TextError& error) {
                fail_with("cannot be read", error);
                return;
            }
            asset->destroy();
            // A short list still makes a usable font: what is there is kept, and said once.
            if (auto mismatch = BitmapFontParser::count_mismatch(*font->info)) {
                loom::api::Debug::log(
                    "BitmapFont", "font",
                    "`" + font->id + "` " + *mismatch + "; loading what it holds");
            }
            // Waiting on no page at all would leave the load pending for ever.
            if (font->info->pages.empty()) {
                fail_reading("it lists no page");
                return;
            }
            if (auto refused = several_pages(*font->info)) {
                fail_reading(*refused);
                return;
            }
            // Every page is checked before any is asked for, so a refusal leaves no reference
            // taken on a page before it.
            const auto info = font->info;
            for (const auto& page : info->pages) {
                if (!page.file || page.file->empty()) {
                    fail_reading("a page line names no file (page id " +
                                 (page.id ? std::to_string(*page.id) : std::string("none")) + ")");
                    return;
                }
            }
            // The cache's listeners may clear, invalidate or destroy the font meanwhile: the
            // pages come from the descriptor read here, and no page is asked for once the load
            // went stale (those asked for already are given back when they settle).
            std::vector<std::shared_ptr<Promise>> loads;
            for (const auto& page : info->pages) {
                if (!load->current()) break;
                std::string path = loom::text::join_paths({font->texture_path, page.file});
                loads.push_back(load_page(font->system.lock(), path));
            }
            Promise::all(loads)->then(
                [font, load, fail](const std::any& results) {
                    std::vector<TexturePtr> textures;
                    for (const std::any& result : std::any_cast<std::vector<std::any>>(results))
                        textures.push_back(texture_of(result));
                    if (!load->current()) {
                        // The references taken for a stale load go back at once.
                        for (const auto& texture : textures)
                            if (texture && texture->state != ResourceState::destroyed)
                                texture->destroy();
                        return;
                    }
                    for (const auto& texture : textures) {
                        if (!texture) {
                            fail(loom::types::Error::error("BitmapFont: a page of `" + font->id +
                                                           "` is not a texture"));
                            return;
                        }
                    }
                    font->apply_pages(textures);
                    load->succeed();
                },
                [fail_with](const std::any& error) { fail_with("lost a page", error); });
        };
        loom::systems::assets::AssetText::load(Services::assets, font->id)->then(loaded, fail);
    });
}

void BitmapFont::apply_pages(const std::vector<TexturePtr>& textures) {
    for (size_t i = 0; i < textures.size(); ++i) {
        DebugError::assert_not_null(textures[i], "pages[" + std::to_string(i) + "]",
                                    "BitmapFont pages must be textures");
        textures[i]->slot = static_cast<int32_t>(i);
        pages[static_cast<int32_t>(i)] = textures[i];
    }
}

std::shared_ptr<BitmapFont::FontInfo> BitmapFont::set_info(std::shared_ptr<FontInfo> value) {
    info = std::move(value);
    if (info) {
        auto space = info->chars.find(32);
        space_char =
            space == info->chars.end() ? std::nullopt : std::optional<FontCharacter>(space->second);
    }
    return info;
}

std::string BitmapFont::toString() const {
    return "BitmapFont(" + id + ")";
}

}  // namespace pigment
