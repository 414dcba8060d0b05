#include "platform/Font.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>

namespace plat {

namespace {

constexpr const char* kDefaultPattern = "IPAPGothic:lang=ja";
constexpr const char* kFallbackFile = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
constexpr char32_t kReplacement = 0xFFFD;
// Bounds on what the caches keep, so odd heights asked by scripts cannot pile up memory.
constexpr size_t kMaxCachedFaces = 64;
constexpr size_t kMaxGlyphBytes = size_t(16) << 20;

struct FontSource {
    std::string path;
    int index = 0;
};

struct Library {
    FT_Library ft = nullptr;
    Library() {
        if (FT_Init_FreeType(&ft) != 0) {
            ft = nullptr;
            return;
        }
        // The classic TrueType hinting, stems on whole pixels in both directions, as the classic
        // antialiased text has them (newer interpreters leave stems between columns: paler, blurred
        // small text). Set here so that no FREETYPE_PROPERTIES in the environment changes a pixel.
        // Proof glyphs are hinted alike by either interpreter.
        FT_UInt version = TT_INTERPRETER_VERSION_35;
        FT_Property_Set(ft, "truetype", "interpreter-version", &version);
    }
    ~Library() {
        if (ft)
            FT_Done_FreeType(ft);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

struct Glyph {
    int32_t advance = 0;
    int32_t left = 0; // from the pen to the first column
    int32_t top = 0;  // from the baseline up to the first row
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> ink; // coverage 0..255 per pixel, row by row (proof: 0 or 255)
};

// One face at one cell height and weight, with the glyphs drawn so far.
class Face {
  public:
    Face(std::shared_ptr<Library> library, FT_Face face, int32_t height, int32_t ascent, int32_t boldPixels,
         FontQuality quality)
        : library_(std::move(library)), face_(face), height_(height), ascent_(ascent),
          boldPixels_(boldPixels), quality_(quality) {}
    ~Face() { FT_Done_Face(face_); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    int32_t height() const { return height_; }
    int32_t ascent() const { return ascent_; }
    FontQuality quality() const { return quality_; }

    // The reference stays valid until the next call.
    const Glyph& glyph(char32_t cp) {
        const auto found = glyphs_.find(cp);
        if (found != glyphs_.end())
            return found->second;
        Glyph g = render(cp);
        const size_t bytes = g.ink.size() + sizeof(Glyph);
        if (glyphBytes_ + bytes > kMaxGlyphBytes) {
            glyphs_.clear();
            glyphBytes_ = 0;
        }
        glyphBytes_ += bytes;
        return glyphs_.emplace(cp, std::move(g)).first->second;
    }

  private:
    Glyph render(char32_t cp) const {
        Glyph g;
        // Control characters take no room and leave no box.
        if (cp < 0x20 || cp == 0x7F)
            return g;
        const bool smooth = quality_ == FontQuality::Antialiased;
        const FT_UInt index = FT_Get_Char_Index(face_, cp);
        const FT_Int32 target = smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
        if (FT_Load_Glyph(face_, index, target | FT_LOAD_NO_BITMAP) != 0)
            return g;
        FT_GlyphSlot slot = face_->glyph;
        g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
            return g;
        if (boldPixels_ > 0) {
            // Grow the strokes to the right only, like drawing the glyph again a pixel over.
            const FT_Pos strength = FT_Pos(boldPixels_) * 64;
            FT_Outline_EmboldenXY(&slot->outline, strength, 0);
            FT_Outline_Translate(&slot->outline, strength / 2, 0);
            g.advance += boldPixels_;
        }
        if (FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int32_t>(bm.width);
        g.rows = static_cast<int32_t>(bm.rows);
        if (g.width <= 0 || g.rows <= 0 || !bm.buffer) {
            g.width = g.rows = 0;
            return g;
        }
        g.ink.resize(size_t(g.width) * size_t(g.rows));
        for (int32_t y = 0; y < g.rows; ++y) {
            // A negative pitch means the rows are stored bottom-up.
            const unsigned char* src = bm.pitch >= 0
                                           ? bm.buffer + ptrdiff_t(y) * bm.pitch
                                           : bm.buffer + ptrdiff_t(g.rows - 1 - y) * -ptrdiff_t(bm.pitch);
            uint8_t* dst = g.ink.data() + size_t(y) * size_t(g.width);
            for (int32_t x = 0; x < g.width; ++x)
                dst[x] = coverage(bm, src, x);
        }
        return g;
    }

    // One pixel's coverage 0..255 from a rendered row, whatever FreeType's pixel mode.
    uint8_t coverage(const FT_Bitmap& bm, const unsigned char* row, int32_t x) const {
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
            return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
        const int32_t levels = std::max(2, int32_t(bm.num_grays));
        const int32_t value = std::min<int32_t>(row[x], levels - 1);
        if (quality_ == FontQuality::Proof)
            return value * 2 >= levels - 1 ? 255 : 0;
        return static_cast<uint8_t>((value * 255 + (levels - 1) / 2) / (levels - 1));
    }

    std::shared_ptr<Library> library_; // outlives face_
    FT_Face face_;
    int32_t height_;
    int32_t ascent_;
    int32_t boldPixels_;
    FontQuality quality_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    size_t glyphBytes_ = 0;
};

// Process-wide font state. Never destroyed, so fonts held by globals can still be released at
// exit; the faces themselves close when the last font using them goes.
struct FontSystem {
    std::string chosenFile;
    bool defaultKnown = false;
    FontSource defaultSource;
    std::shared_ptr<Library> library;
    std::map<std::tuple<std::string, int, int32_t, bool, FontQuality>, std::shared_ptr<Face>> faces;
    iconv_t toUtf32 = reinterpret_cast<iconv_t>(-1);
    bool converterTried = false;
};

FontSystem& fontSystem() {
    static FontSystem* const system = new FontSystem;
    return *system;
}

FontSource askFontconfig() {
    FontSource found;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kDefaultPattern));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                found.path = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                found.index = index;
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
}

FontSource currentSource() {
    const char* env = std::getenv("MARCHLANDS_FONT");
    if (env && *env)
        return {env, 0};
    FontSystem& fs = fontSystem();
    if (!fs.chosenFile.empty())
        return {fs.chosenFile, 0};
    if (!fs.defaultKnown) {
        fs.defaultSource = askFontconfig();
        if (fs.defaultSource.path.empty())
            fs.defaultSource = {kFallbackFile, 0};
        fs.defaultKnown = true;
    }
    return fs.defaultSource;
}

int64_t roundDiv(int64_t num, int64_t den) {
    return (num + den / 2) / den;
}

std::shared_ptr<Face> openFace(const FontSource& source, int32_t height, bool bold, FontQuality quality) {
    FontSystem& fs = fontSystem();
    if (!fs.library)
        fs.library = std::make_shared<Library>();
    if (!fs.library->ft)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(fs.library->ft, source.path.c_str(), source.index, &face) != 0)
        return nullptr;
    const auto fail = [face] {
        FT_Done_Face(face);
        return nullptr;
    };
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return fail();
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // The cell is the font's Windows ascent plus descent when it has them: the classic meaning of a height.
    int64_t above = face->ascender;
    int64_t below = -int64_t(face->descender);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        above = os2->usWinAscent;
        below = os2->usWinDescent;
    }
    if (above < 0 || below < 0 || above + below <= 0)
        return fail();
    const int64_t cell = above + below;
    const int64_t ppem = std::max<int64_t>(1, roundDiv(int64_t(height) * face->units_per_EM, cell));
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0)
        return fail();
    const int32_t ascent =
        static_cast<int32_t>(std::clamp<int64_t>(roundDiv(height * above, cell), 0, height));
    const int32_t boldPixels = bold ? static_cast<int32_t>(std::max<int64_t>(1, roundDiv(ppem, 24))) : 0;
    return std::make_shared<Face>(fs.library, face, height, ascent, boldPixels, quality);
}

std::u32string toUnicode(std::string_view cp932) {
    std::u32string out;
    if (cp932.empty())
        return out;
    FontSystem& fs = fontSystem();
    if (!fs.converterTried) {
        fs.toUtf32 = iconv_open("UTF-32LE", "CP932");
        fs.converterTried = true;
    }
    out.reserve(cp932.size());
    if (fs.toUtf32 == reinterpret_cast<iconv_t>(-1)) {
        for (const char c : cp932)
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? char32_t(c) : kReplacement);
        return out;
    }

    // Every byte gives at most one character, so the buffer never runs short.
    std::string buffer(cp932.size() * 4, '\0');
    char* in = const_cast<char*>(cp932.data());
    size_t inLeft = cp932.size();
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    iconv(fs.toUtf32, nullptr, nullptr, nullptr, nullptr);
    const auto flush = [&] {
        const size_t produced = static_cast<size_t>(outPtr - buffer.data());
        for (size_t i = 0; i + 4 <= produced; i += 4) {
            const auto b = [&](size_t k) { return char32_t(static_cast<unsigned char>(buffer[i + k])); };
            out.push_back(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
        }
        outPtr = buffer.data();
        outLeft = buffer.size();
    };
    while (inLeft > 0) {
        if (iconv(fs.toUtf32, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        flush();
        if (errno == E2BIG)
            continue;
        // A byte that starts no character, or a lead byte whose pair is unmapped or cut off: one
        // replacement, consuming the pair when there is one.
        const auto lead = static_cast<unsigned char>(*in);
        const bool pair = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && inLeft >= 2;
        const size_t skip = pair ? 2 : 1;
        in += skip;
        inLeft -= skip;
        out.push_back(kReplacement);
        iconv(fs.toUtf32, nullptr, nullptr, nullptr, nullptr);
    }
    flush();
    return out;
}

// An edge pixel: the text colour over what is under it by the coverage a (1..254), alpha 0.
uint32_t blendEdge(uint32_t under, uint32_t colour, uint32_t a) {
    const auto mix = [&](int shift) {
        return ((under >> shift & 0xFF) * (255 - a) + (colour >> shift & 0xFF) * a + 127) / 255;
    };
    uint32_t out = mix(16) << 16 | mix(8) << 8 | mix(0);
    if (out == kTextKeyColour && (under & 0x00FFFFFF) != kTextKeyColour) {
        // Blue rounded to 1 from between 0.5 and 1.5: the side of 1 the exact value lies on.
        const uint32_t exact = (under & 0xFF) * (255 - a) + (colour & 0xFF) * a;
        out = exact < 255 ? 0x000000 : 0x000002;
    }
    return out;
}

class FaceFont final : public Font {
  public:
    explicit FaceFont(std::shared_ptr<Face> face) : face_(std::move(face)) {}

    int32_t height() const override { return face_->height(); }
    int32_t ascent() const override { return face_->ascent(); }
    FontQuality quality() const override { return face_->quality(); }

    int32_t measure(std::string_view cp932) const override {
        int64_t width = 0;
        for (const char32_t cp : toUnicode(cp932))
            width += face_->glyph(cp).advance;
        return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
    }

    void draw(Bitmap& dst, int32_t x, int32_t y, std::string_view cp932, uint32_t colour,
              const Rect& clip) const override {
        const int64_t clipLeft = std::max<int64_t>(clip.left, 0);
        const int64_t clipTop = std::max<int64_t>(clip.top, 0);
        const int64_t clipRight = std::min<int64_t>(clip.right, dst.width());
        const int64_t clipBottom = std::min<int64_t>(clip.bottom, dst.height());
        if (clipLeft >= clipRight || clipTop >= clipBottom)
            return;
        const uint32_t value = colour & 0x00FFFFFF;
        const int64_t baseline = int64_t(y) + face_->ascent();
        int64_t pen = x;
        for (const char32_t cp : toUnicode(cp932)) {
            // No glyph reaches further left of its pen than a cell height.
            if (pen - face_->height() >= clipRight)
                break;
            const Glyph& g = face_->glyph(cp);
            const int64_t gx = pen + g.left;
            const int64_t gy = baseline - g.top;
            const int64_t x0 = std::max(gx, clipLeft);
            const int64_t x1 = std::min(gx + g.width, clipRight);
            const int64_t y0 = std::max(gy, clipTop);
            const int64_t y1 = std::min(gy + g.rows, clipBottom);
            for (int64_t py = y0; py < y1; ++py) {
                const uint8_t* ink = g.ink.data() + size_t(py - gy) * size_t(g.width);
                uint32_t* row = dst.row(static_cast<int32_t>(py));
                for (int64_t px = x0; px < x1; ++px) {
                    const uint8_t a = ink[px - gx];
                    if (a == 255)
                        row[px] = value;
                    else if (a != 0)
                        row[px] = blendEdge(row[px], value, a);
                }
            }
            pen += g.advance;
        }
    }

  private:
    std::shared_ptr<Face> face_;
};

} // namespace

void setFontFile(const std::string& path) {
    fontSystem().chosenFile = path;
}

std::string fontFile() {
    return currentSource().path;
}

std::unique_ptr<Font> Font::create(int32_t height, int32_t weight, FontQuality quality) {
    const int32_t cell = std::clamp(height, 1, kMaxFontHeight);
    const bool bold = weight >= 700;
    const FontSource source = currentSource();
    FontSystem& fs = fontSystem();
    const auto key = std::make_tuple(source.path, source.index, cell, bold, quality);
    if (const auto found = fs.faces.find(key); found != fs.faces.end())
        return std::make_unique<FaceFont>(found->second);

    std::shared_ptr<Face> face = openFace(source, cell, bold, quality);
    if (!face)
        return nullptr;
    if (fs.faces.size() >= kMaxCachedFaces) {
        // Forget the faces no font uses any more.
        std::erase_if(fs.faces, [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    fs.faces.emplace(key, face);
    return std::make_unique<FaceFont>(std::move(face));
}

} // namespace plat
