/*
 * Paints the bundled art in code and writes it under a scenario folder: window skins, faces,
 * banners, icons, landscapes, the title and prologue pictures, the parchment maps and the sprite
 * atlases. Each painter fills a Bitmap from fixed colours, seeds and hashes. writeBundledArt is
 * the single entry point: it calls the painters in a fixed order and hands each bitmap to the PNG,
 * BMP or JPEG writer. It carries on past a failed file and returns false once any step has
 * reported a failure. The sprite lists are shelf-packed into two atlases with one layout, each
 * beside a table of names and rectangles.
 */
#include "Art.h"

#include "BattleArt.h"
#include "BattleWindowArt.h"
#include "CombatArt.h"
#include "Canvas.h"
#include "DungeonArt.h"
#include "Jpeg.h"
#include "Letters.h"
#include "SkillArt.h"
#include "UnitArt.h"
#include "platform/Files.h"
#include "platform/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace art {
namespace {

namespace fs = std::filesystem;

// Used for star points, flag waves, spokes, the compass rose and the burst effects' angles.
constexpr double kPi = 3.14159265358979;
// Opaque black is also the flags' transparent colour, so flag pixels meant to show are kept off
// pure black.
const Colour kBlack{0, 0, 0, 255};
const Colour kWhite{255, 255, 255, 255};

// Creates the parent folders, then writes through plat::writeFileAtomic. A failure to create the
// folders is not reported on its own; the write that follows fails and reports instead. An empty
// buffer counts as a failure and is reported without trying a write, which is how an encoder that
// returned nothing shows up.
bool writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    plat::FileError error;
    if (bytes.empty() || !plat::writeFileAtomic(path.string(), bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "scenario_gen: cannot write %s: %s\n", path.string().c_str(),
                     error.message.c_str());
        return false;
    }
    return true;
}

// Encodes with plat::encodePng; an empty encoding fails in writeBytes.
bool writePng(const fs::path& path, const Bitmap& b) {
    return writeBytes(path, plat::encodePng(b));
}

// Flags and both atlas pictures go out through this 32-bit BMP writer; skins, faces and icons go
// out as PNG.
bool writeBmp(const fs::path& path, const Bitmap& b) {
    return writeBytes(path, plat::encodeBmp32(b));
}

// ---- window skins ----

struct Palette {
    // The panel texture runs from dark to light and is then pulled towards base; trim paints the
    // frame rings, button rims and contract rules.
    Colour base, light, dark, trim;
    // Seeds the panel noise; frameBlock and panel add fixed offsets to it so that their noise
    // layers differ.
    uint32_t seed;
};

// Every skin is dark enough that the windows' white, yellow, cyan and pale texts read on it at a
// contrast of 4.5:1 or more; the trims stay bright, since no text stands on a frame.
const Palette kPalettes[] = {
    {{46, 36, 28}, {86, 68, 50}, {18, 13, 9}, {176, 134, 48}, 11},     // walnut
    {{40, 44, 52}, {70, 76, 88}, {14, 15, 18}, {170, 170, 180}, 23},   // slate
    {{56, 36, 22}, {90, 62, 38}, {26, 16, 8}, {200, 160, 80}, 37},     // wood
    {{24, 34, 72}, {60, 80, 140}, {8, 12, 30}, {200, 180, 110}, 41},   // night
    {{34, 40, 56}, {62, 72, 96}, {12, 14, 22}, {120, 140, 170}, 53},   // blue stone
    {{30, 48, 28}, {54, 78, 46}, {12, 22, 12}, {190, 170, 90}, 67},    // moss
    {{70, 18, 22}, {110, 36, 40}, {34, 6, 8}, {220, 180, 90}, 71},     // crimson
};

// Fills w x h with a grained texture. A fractal at the palette's seed picks a point between dark
// and light, and a noise sampled at y times 4 adds fine streaks along the rows. The clamp keeps
// the mix factor within 0..1.
Bitmap panel(int32_t w, int32_t h, const Palette& p) {
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double n = fractal(x, y, p.seed, 24, 4);
            const double grain = noise(x, y * 4, p.seed + 5, 3);
            // With n = 0.5 and grain = 0.5 the factor is 0.5, halfway between dark and light.
            Colour c = mix(p.dark, p.light, std::clamp(n * 1.1 - 0.05 + (grain - 0.5) * 0.12, 0.0, 1.0));
            // This second mix narrows the texture's range, so every skin stays near its own base
            // colour.
            c = mix(c, p.base, 0.45);
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    return b;
}

// The 64 x 64 frame block: a 16-pixel border ring around a transparent 32 x 32 centre.
Bitmap frameBlock(const Palette& p) {
    Bitmap b(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // edge is the distance to the nearest side, so it names the ring a pixel lies in: 0 on
            // the outer line, 15 on the inner line, 16 and more in the centre, which is left
            // unpainted.
            const int32_t edge = std::min({x, y, 63 - x, 63 - y});
            if (edge >= 16)
                continue;
            // Rings by edge: 0 and 15 are dark lines, 1 and 2 a highlight, 3 to 11 noisy trim, and
            // 12 to 14 a shaded inner bevel.
            Colour c = p.trim;
            if (edge == 0 || edge == 15)
                c = shade(p.dark, 0.6);
            else if (edge == 1 || edge == 2)
                c = shade(p.trim, 1.35);
            else if (edge >= 12)
                c = shade(p.trim, 0.6);
            else
                c = shade(p.trim, 0.85 + 0.3 * noise(x, y, p.seed + 9, 4));
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    // A rivet at the middle of each 16 x 16 corner square: a dark disc with a smaller bright disc,
    // shifted up and left, as its lit face.
    for (const auto& [cx, cy] : {std::pair{8.0, 8.0}, {56.0, 8.0}, {8.0, 56.0}, {56.0, 56.0}}) {
        disc(b, cx, cy, 4.5, shade(p.dark, 0.5));
        disc(b, cx - 0.8, cy - 0.8, 3.2, shade(p.trim, 1.4));
    }
    return b;
}

// 192 x 128: a 128-pixel panel on the left and the 64-pixel frame block at its top right; the 64 x
// 64 below the block stays blank.
Bitmap skinStyle1(const Palette& p) {
    Bitmap b(192, 128);
    paste(b, panel(128, 128, p), 0, 0);
    paste(b, frameBlock(p), 128, 0);
    return b;
}

// The same layout at half the panel size: a 64 x 64 panel with the frame block beside it, in a 128
// x 128 picture whose lower half stays blank.
Bitmap skinStyle2(const Palette& p) {
    Bitmap b(128, 128);
    paste(b, panel(64, 64, p), 0, 0);
    paste(b, frameBlock(p), 64, 0);
    return b;
}

Bitmap buttonSkin(const Palette& p) {
    Bitmap b(96, 32);
    const double r = 8;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 96; ++x) {
            // q is the nearest point of the rectangle inset by r, so d is the signed distance from
            // the rounded outline, negative inside. Pixel (0, 0) gives d = hypot(7.5, 7.5) - 8,
            // about 2.6, and stays clear. Pixel (48, 0) gives d = -0.5 and becomes rim.
            const double qx = std::clamp(x + 0.5, r, 96 - r), qy = std::clamp(y + 0.5, r, 32 - r);
            const double d = std::hypot(x + 0.5 - qx, y + 0.5 - qy) - r;
            if (d > 0.5)
                continue;
            // A dark face under the white captions, ringed by the trim.
            Colour c = mix(shade(p.light, 1.1), shade(p.base, 0.8), y / 31.0);
            // Everything within 2 pixels inside the outline, plus the half pixel outside it, takes
            // the trim, giving a rim about 2.5 pixels wide.
            if (d > -2)
                c = p.trim;
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    return b;
}

// Dark iron with bronze trim, for the battle windows that sit over the field.
const Palette kBattlePalette = {{46, 54, 70}, {88, 100, 124}, {14, 16, 24}, {178, 140, 78}, 83};
// The skin the battle unit status window wears.
constexpr int kBattleSkin = 18;
// The skin the detail window wears beside the status windows: framed like them, so that it does not
// stand on the map as a bare panel.
constexpr int kDetailSkin = 2;

// Writes image/wnd0.png to wnd19.png. The palette cycles by i % 7 and the style by i % 4: 0 full
// skin, 1 small skin, 2 bare panel, 3 button. Skins 2 and 18 always take the full framed style,
// and 18 uses the battle palette. So wnd5 is the moss small skin, wnd3 the night button, and wnd2
// the framed wood skin instead of a bare panel.
bool writeSkins(const fs::path& out) {
    bool ok = true;
    const int palettes = static_cast<int>(std::size(kPalettes));
    for (int i = 0; i < 20; ++i) {
        const Palette& p = kPalettes[i % palettes];
        Bitmap b;
        switch (i == kBattleSkin || i == kDetailSkin ? 0 : i % 4) {
        case 0:
            b = skinStyle1(i == kBattleSkin ? kBattlePalette : p);
            break;
        case 1:
            b = skinStyle2(p);
            break;
        case 2:
            b = panel(128, 128, p);
            break;
        default:
            b = buttonSkin(p);
            break;
        }
        // ok is and-ed after the write, so a failed skin does not stop the remaining ones;
        // writeBundledArt uses the same pattern throughout.
        ok = writePng(out / ("image/wnd" + std::to_string(i) + ".png"), b) && ok;
    }
    return ok;
}

// The background of an offer the player can take in the brigade window: parchment with a ruled
// border, stretched over the whole box.
Bitmap contractPanel() {
    const Palette& p = kPalettes[0];
    Bitmap b = panel(188, 50, p);
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            // The walnut panel is ruled by distance from the nearest side: the outer two pixels
            // form a dark border and distances 2 and 4 are trim rules. The gap at 3 and everything
            // from 5 inwards keep the panel.
            const int32_t edge = std::min({x, y, b.width() - 1 - x, b.height() - 1 - y});
            if (edge == 2 || edge == 4)
                b.setPixel(x, y, pack(shade(p.trim, 0.7)));
            else if (edge < 2)
                b.setPixel(x, y, pack(shade(p.dark, 0.8)));
        }
    return b;
}

// ---- faces ----

struct FaceLook {
    // The file name under face/, without ".png".
    const char* name;
    // background fills the portrait's square; skin, hair and clothes colour the figure in both the
    // portrait and the standing picture.
    Colour skin, hair, clothes, background;
    int headgear; // 0 none, 1 helmet, 2 crown, 3 hood, 4 pointed hat
    bool beard;
};

// Order matters: writeBundledArt takes kFaces[1] for knight_stand and kFaces[10] for vald_stand,
// so inserting or moving an entry changes those two pictures.
const FaceLook kFaces[] = {
    {"hero", {236, 196, 160}, {150, 90, 40}, {40, 80, 170}, {150, 180, 210}, 0, false},
    {"knight", {224, 180, 140}, {80, 60, 40}, {150, 150, 160}, {120, 130, 150}, 1, true},
    {"king", {230, 190, 150}, {220, 220, 220}, {150, 30, 40}, {200, 170, 110}, 2, true},
    {"queen", {244, 206, 180}, {230, 190, 90}, {110, 40, 130}, {210, 190, 220}, 2, false},
    {"mage", {220, 186, 150}, {60, 60, 70}, {60, 40, 120}, {70, 60, 110}, 4, true},
    {"archer", {210, 170, 130}, {60, 110, 50}, {60, 110, 50}, {150, 190, 130}, 3, false},
    {"priest", {240, 210, 180}, {200, 170, 120}, {230, 230, 220}, {230, 220, 170}, 0, false},
    {"rogue", {200, 160, 120}, {30, 30, 30}, {60, 60, 60}, {90, 80, 80}, 3, false},
    {"general", {190, 140, 100}, {40, 30, 20}, {120, 90, 40}, {170, 120, 80}, 1, false},
    {"witch", {230, 220, 210}, {20, 20, 40}, {40, 20, 50}, {100, 70, 120}, 4, false},
    {"orc", {110, 150, 80}, {30, 30, 20}, {100, 70, 40}, {120, 100, 80}, 0, false},
    {"elf", {246, 222, 196}, {240, 230, 160}, {70, 140, 90}, {180, 220, 190}, 0, false},
    {"stonelord", {196, 168, 150}, {150, 140, 132}, {104, 96, 88}, {128, 116, 104}, 1, true},
    // The fen archer: a hooded marsh woman, no crown.
    {"fenarcher", {214, 184, 150}, {96, 60, 40}, {72, 96, 70}, {128, 150, 122}, 3, false},
};

// Shared by face and standingFigure, so a speaker's helmet in the portrait matches the one in the
// standing picture.
constexpr Colour kHelmetSteel{160, 165, 175}, kHelmetBand{120, 125, 135}, kHelmetGuard{130, 135, 145};

// A figure standing on the bottom edge, 200 x 300 on a clear background: the speaker's picture
// beside the message window.
Bitmap standingFigure(const FaceLook& f) {
    // Drawn back to front: body, shoulders, neck, hair behind the head (left out under a helmet,
    // which covers it), head, eyes, mouth, beard, and the helmet last. The body ellipse is centred
    // on the bottom edge, so its lower half falls outside and the figure stands on that edge.
    Bitmap b(200, 300);
    ellipse(b, 100, 300, 80, 120, f.clothes);
    ellipse(b, 100, 200, 46, 40, shade(f.clothes, 1.15));
    fillRect(b, 88, 130, 112, 170, shade(f.skin, 0.85));
    if (f.headgear != 1)
        ellipse(b, 100, 84, 46, 52, shade(f.hair, 0.8));
    ellipse(b, 100, 96, 40, 48, f.skin);
    // Two eyes 32 pixels apart, each a white ellipse with a dark pupil.
    for (double ex : {84.0, 116.0}) {
        ellipse(b, ex, 92, 8, 5, kWhite);
        disc(b, ex, 92, 4, Colour{50, 40, 30});
    }
    line(b, 88, 122, 112, 122, 3, Colour{150, 70, 70});
    if (f.beard)
        ellipse(b, 100, 132, 28, 16, f.hair);
    // The speaker stands in the helmet his face wears beside the message window.
    if (f.headgear == 1) {
        ellipse(b, 100, 67, 48, 38, kHelmetSteel);
        fillRect(b, 52, 67, 148, 79, kHelmetBand);
        fillRect(b, 96, 67, 104, 105, kHelmetGuard);
    }
    return b;
}

Bitmap face(const FaceLook& f) {
    // A 96 x 96 portrait on an opaque background running from 1.2 times the background colour at
    // the top to about 0.7 at the bottom, so no pixel of the portrait is clear.
    const int32_t s = 96;
    Bitmap b(s, s);
    for (int32_t y = 0; y < s; ++y)
        for (int32_t x = 0; x < s; ++x) {
            Colour c = mix(shade(f.background, 1.2), shade(f.background, 0.7), y / double(s));
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    // Shoulders and neck.
    ellipse(b, 48, 100, 42, 26, f.clothes);
    ellipse(b, 48, 92, 30, 14, shade(f.clothes, 1.15));
    fillRect(b, 41, 58, 55, 78, shade(f.skin, 0.85));
    // Hair behind the head.
    if (f.headgear != 1)
        ellipse(b, 48, 44, 25, 28, shade(f.hair, 0.8));
    // Head, ears, eyes, nose, mouth.
    disc(b, 25, 46, 5, shade(f.skin, 0.9));
    disc(b, 71, 46, 5, shade(f.skin, 0.9));
    ellipse(b, 48, 45, 21, 25, f.skin);
    // A second, lighter ellipse over the lower part of the head gives the cheeks a little light.
    ellipse(b, 48, 52, 17, 15, shade(f.skin, 1.06));
    // Per eye: the white, the pupil, and a brow in darkened hair colour that slants slightly
    // upwards to the right.
    for (double ex : {40.0, 56.0}) {
        ellipse(b, ex, 44, 4.2, 2.6, kWhite);
        disc(b, ex, 44, 2.0, Colour{50, 40, 30});
        line(b, ex - 5, 38, ex + 5, 37.5, 1.8, shade(f.hair, 0.7));
    }
    line(b, 48, 46, 46, 54, 1.4, shade(f.skin, 0.75));
    line(b, 43, 60, 53, 60, 1.6, Colour{150, 70, 70});
    if (f.beard) {
        ellipse(b, 48, 64, 15, 9, f.hair);
        line(b, 42, 58, 54, 58, 2.5, f.hair);
    }
    // Fringe and headgear.
    switch (f.headgear) {
    // Headgear is drawn last, over the hair and forehead; headgear 0 falls to the default case,
    // which draws only a fringe of hair.
    case 1: { // helmet
        ellipse(b, 48, 30, 25, 20, kHelmetSteel);
        fillRect(b, 23, 30, 73, 36, kHelmetBand);
        fillRect(b, 46, 30, 50, 50, kHelmetGuard);
        break;
    }
    case 2: { // crown over the hair
        ellipse(b, 48, 28, 22, 12, f.hair);
        // The crown's outline as seven x, y pairs: tips at x 34, 48 and 62 rising to y 12, 8 and
        // 12, with valleys at y 22 between them.
        const double crown[] = {30, 26, 34, 12, 40, 22, 48, 8, 56, 22, 62, 12, 66, 26};
        polygon(b, crown, 7, Colour{230, 190, 60});
        disc(b, 48, 20, 2.5, Colour{200, 30, 50});
        break;
    }
    case 3: { // hood
        // The hood: a thick ring round the face in the clothes colour, then a cap over the top of
        // the head.
        ring(b, 48, 47, 27, 8, f.clothes);
        ellipse(b, 48, 24, 27, 12, f.clothes);
        break;
    }
    case 4: { // pointed hat
        ellipse(b, 48, 28, 34, 7, shade(f.clothes, 0.8));
        const double hat[] = {30, 28, 66, 28, 58, 2};
        polygon(b, hat, 3, f.clothes);
        break;
    }
    default:
        ellipse(b, 48, 26, 22, 11, f.hair);
        break;
    }
    return b;
}

// ---- flags ----

struct FlagLook {
    // The file name under flag/, without ".bmp". bannersPicture also paints the first seven
    // entries of kFlags, in this order.
    const char* name;
    Colour field, emblem;
    int emblemKind; // 0 star, 1 cross, 2 disc, 3 chevron
};

const FlagLook kFlags[] = {
    {"red", {200, 40, 40}, {250, 220, 120}, 0},          {"blue", {40, 70, 190}, {240, 240, 240}, 1},
    {"green", {40, 140, 60}, {240, 230, 140}, 2},        {"yellow", {230, 190, 40}, {140, 40, 30}, 3},
    {"purple", {120, 50, 150}, {240, 210, 90}, 0},       {"white", {235, 235, 225}, {180, 30, 40}, 1},
    {"orange", {230, 120, 30}, {60, 40, 30}, 2},         {"cyan", {40, 170, 180}, {250, 250, 250}, 3},
    {"grey", {120, 120, 130}, {220, 60, 60}, 0},         {"brown", {130, 80, 40}, {230, 210, 160}, 2},
    {"f_eastmarch", {70, 110, 140}, {236, 226, 196}, 1},
};

// Centred on (cx, cy) and about 12 pixels across: a five-pointed star, a cross of two 3-pixel
// bars, a disc of radius 5, or a chevron pointing down.
void emblem(Bitmap& b, double cx, double cy, const FlagLook& f) {
    switch (f.emblemKind) {
    case 0: {
        double star[20];
        for (int i = 0; i < 10; ++i) {
            // Ten corners, alternately at outer radius 6 and inner radius 2.6, stepping 36 degrees
            // from straight up, so the first corner is the top tip.
            const double a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 2.6 : 6.0;
            star[2 * i] = cx + r * std::cos(a);
            star[2 * i + 1] = cy + r * std::sin(a);
        }
        polygon(b, star, 10, f.emblem);
        break;
    }
    case 1:
        fillRect(b, int32_t(cx) - 1, int32_t(cy) - 6, int32_t(cx) + 2, int32_t(cy) + 7, f.emblem);
        fillRect(b, int32_t(cx) - 6, int32_t(cy) - 1, int32_t(cx) + 7, int32_t(cy) + 2, f.emblem);
        break;
    case 2:
        disc(b, cx, cy, 5, f.emblem);
        break;
    default:
        line(b, cx - 6, cy - 4, cx, cy + 3, 2.5, f.emblem);
        line(b, cx, cy + 3, cx + 6, cy - 4, 2.5, f.emblem);
        break;
    }
}

// Two frames of a waving banner, 32 x 32 each, on opaque black (the transparent colour).
Bitmap flag(const FlagLook& f) {
    // Frame 0 lies at x 0 and frame 1 at x 32. Each frame has a pole at x 3..5 with a gold knob,
    // cloth across x 6..29 and rows 5..22, and the emblem at (18, 14).
    Bitmap b(64, 32);
    fill(b, kBlack);
    for (int frame = 0; frame < 2; ++frame) {
        const int32_t ox = frame * 32;
        fillRect(b, ox + 3, 2, ox + 6, 32, Colour{110, 80, 50});
        disc(b, ox + 4.5, 2.5, 2.2, Colour{220, 190, 80});
        for (int32_t x = 6; x < 30; ++x) {
            // The wave's amplitude grows from 0 at the pole to 1.6 pixels at the free end, and
            // frame 1 is shifted by half a period, so the two frames alternate. At x = 18 the
            // amplitude factor is 12 / 24 = 0.5, which gives 0.8 pixels.
            const double wave = std::sin((x - 6) / 24.0 * 2 * kPi + frame * kPi) * 1.6 * (x - 6) / 24.0;
            for (int32_t y = 5; y < 23; ++y) {
                const double yy = y + wave;
                // The shade runs from 0.85 to 1.15 with the cosine of the same phase, so the
                // wave's folds show as light and shade.
                Colour c = shade(f.field,
                                 0.85 + 0.3 * (0.5 + 0.5 * std::cos((x - 6) / 24.0 * 2 * kPi + frame * kPi)));
                // Rows shifted past the cloth's top or bottom are dropped, so its edges ripple
                // with the wave.
                if (yy < 5.5 || yy > 22.5)
                    continue;
                c.r = std::max(c.r, 8.0); // black would turn transparent
                b.setPixel(ox + x, static_cast<int32_t>(yy), pack(c));
            }
        }
        emblem(b, ox + 18, 14, f);
    }
    // A last sweep over both frames. Any pixel whose colour is black but whose alpha is not 255
    // becomes opaque 0x080808, so only untouched background stays exact opaque black.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (b.pixel(x, y) != 0xFF000000u && (b.pixel(x, y) & 0xFFFFFF) == 0)
                b.setPixel(x, y, 0xFF080808u);
    return b;
}

// ---- icons ----

std::vector<Drawing> icons() {
    // Each icon is a 24 x 24 Drawing whose painter runs later on a fresh bitmap. The colours are
    // captured by value, so each painter holds its own copy. writeBundledArt writes these to icon/
    // under their names, followed by the skillIcons list.
    const Colour steel{200, 205, 215}, gold{230, 190, 60}, wood{140, 90, 50};
    return {
        {"sword.png", 24, 24,
         [=](Bitmap& b) {
             line(b, 5, 19, 19, 5, 3, steel);
             line(b, 7, 14, 11, 18, 2.5, gold);
             line(b, 3, 21, 7, 17, 2.5, wood);
         }},
        {"spear.png", 24, 24,
         [=](Bitmap& b) {
             line(b, 4, 20, 18, 6, 1.8, wood);
             const double tip[] = {16, 4, 21, 3, 20, 8};
             polygon(b, tip, 3, steel);
         }},
        {"bow.png", 24, 24,
         [=](Bitmap& b) {
             // Bow: a ring centred near the left edge with everything left of x 7 erased, leaving
             // the right-hand arc, and a straight white string at x 9.
             ring(b, 6, 12, 12, 2, wood);
             eraseRect(b, 0, 0, 7, 24);
             line(b, 9, 2, 9, 22, 1, kWhite);
         }},
        {"staff.png", 24, 24,
         [=](Bitmap& b) {
             line(b, 6, 21, 15, 8, 2, wood);
             disc(b, 17, 6, 4, Colour{120, 200, 255});
             disc(b, 16, 5, 1.5, kWhite);
         }},
        {"shield.png", 24, 24,
         [=](Bitmap& b) {
             const double s[] = {4, 4, 20, 4, 20, 12, 12, 21, 4, 12};
             polygon(b, s, 5, Colour{60, 90, 170});
             line(b, 12, 6, 12, 18, 2, gold);
             line(b, 6, 10, 18, 10, 2, gold);
         }},
        {"fire.png", 24, 24,
         [=](Bitmap& b) {
             ellipse(b, 12, 14, 7, 8, Colour{230, 80, 20});
             ellipse(b, 12, 10, 4, 9, Colour{240, 140, 30});
             ellipse(b, 12, 15, 3.5, 4.5, Colour{255, 230, 120});
         }},
        {"ice.png", 24, 24,
         [=](Bitmap& b) {
             // Three bars 60 degrees apart through the centre make a six-armed snow star.
             for (int i = 0; i < 3; ++i) {
                 const double a = i * kPi / 3;
                 line(b, 12 - 9 * std::cos(a), 12 - 9 * std::sin(a), 12 + 9 * std::cos(a),
                      12 + 9 * std::sin(a), 2, Colour{170, 220, 255});
             }
             disc(b, 12, 12, 2.5, kWhite);
         }},
        {"heal.png", 24, 24,
         [=](Bitmap& b) {
             // A translucent green disc (alpha 140) behind an opaque white cross.
             disc(b, 12, 12, 10, Colour{80, 200, 120, 140});
             fillRect(b, 10, 5, 14, 19, kWhite);
             fillRect(b, 5, 10, 19, 14, kWhite);
         }},
        {"thunder.png", 24, 24,
         [=](Bitmap& b) {
             const double bolt[] = {14, 2, 6, 13, 11, 13, 8, 22, 18, 9, 13, 9};
             polygon(b, bolt, 6, Colour{255, 230, 70});
         }},
        {"wind.png", 24, 24,
         [=](Bitmap& b) {
             for (int i = 0; i < 3; ++i)
                 line(b, 3, 7 + 5 * i, 17 - 3 * i, 7 + 5 * i, 1.8, Colour{190, 240, 230});
             ring(b, 17, 9, 3, 1.6, Colour{190, 240, 230});
         }},
        {"arrow.png", 24, 24,
         [=](Bitmap& b) {
             line(b, 3, 21, 19, 5, 1.5, wood);
             const double head[] = {21, 3, 15, 5, 19, 9};
             polygon(b, head, 3, steel);
         }},
        {"frame.png", 24, 24, [=](Bitmap& b) { ring(b, 12, 12, 10, 1.5, gold); }},
        {"dark.png", 24, 24,
         [=](Bitmap& b) {
             // A purple disc with an offset disc erased from it, leaving a crescent.
             disc(b, 12, 12, 9, Colour{90, 30, 120});
             eraseDisc(b, 15, 9, 7);
         }},
    };
}

// ---- pictures ----

Bitmap landscape(int32_t w, int32_t h, uint32_t seed, const Colour& skyTop, const Colour& skyBottom,
                 const Colour& hills, const Colour& ground, bool castle) {
    // Sky first: a vertical gradient that reaches skyBottom at about 71% of the height (y / h
    // times 1.4). Clouds are mixed towards white only in the upper half, where the fractal passes
    // 0.6, and at most 80% white.
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            Colour c = mix(skyTop, skyBottom, y / double(h) * 1.4);
            const double cloud = fractal(x, y * 2.5, seed, 140, 4);
            if (y < h / 2 && cloud > 0.6)
                c = mix(c, kWhite, std::min((cloud - 0.6) * 2.5, 0.8));
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    // Three hill layers, far to near. Each is filled from its noisy ridge line down to the bottom,
    // so every nearer layer covers the lower part of the one before. The base lines sit at 50%,
    // 62% and 74% of the height. The colour moves from sky-tinted hills towards ground as the
    // layers come nearer.
    for (int layer = 0; layer < 3; ++layer) {
        const double base = h * (0.5 + 0.12 * layer);
        const Colour c = mix(mix(skyBottom, hills, 0.5 + 0.25 * layer), ground, layer / 3.0);
        for (int32_t x = 0; x < w; ++x) {
            const double top = base - fractal(x, layer, seed + 7 + layer, 180 - 40 * layer, 3) * h * 0.18;
            for (int32_t y = static_cast<int32_t>(top); y < h; ++y) {
                Colour g = shade(c, 0.8 + 0.4 * fractal(x, y, seed + 20 + layer, 30, 3));
                g.a = 255;
                b.setPixel(x, y, pack(g));
            }
        }
    }
    // The castle stands 62% across, with its wall base 52% down: a 180-pixel curtain wall, five
    // towers 45 pixels apart (the middle one 130 high, the others 95), each with a triangular roof
    // and a dark window, and a dark gate in the middle.
    if (castle) {
        const double cx = w * 0.62, base = h * 0.52;
        const Colour wall{150, 145, 150}, roof{120, 40, 50};
        fillRect(b, int32_t(cx - 90), int32_t(base - 60), int32_t(cx + 90), int32_t(base + 10), wall);
        for (int i = -2; i <= 2; ++i) {
            const double tx = cx + i * 45;
            const double th = i == 0 ? 130 : 95;
            fillRect(b, int32_t(tx - 14), int32_t(base - th), int32_t(tx + 14), int32_t(base + 10),
                     shade(wall, 0.9));
            const double r[] = {tx - 18, base - th, tx + 18, base - th, tx, base - th - 34};
            polygon(b, r, 3, roof);
            fillRect(b, int32_t(tx - 3), int32_t(base - th + 18), int32_t(tx + 3), int32_t(base - th + 30),
                     Colour{40, 30, 40});
        }
        fillRect(b, int32_t(cx - 14), int32_t(base - 28), int32_t(cx + 14), int32_t(base + 10),
                 Colour{60, 40, 30});
    }
    return b;
}

// ---- atlases ----

struct Placed {
    // The sprite's name as written into the name table.
    std::string name;
    // Its rectangle in the atlas; right and bottom are exclusive.
    int32_t left, top, right, bottom;
};

// Shelf packing into a picture of the given width; the key colour (alpha 0) fills the rest.
Bitmap pack(const std::vector<Drawing>& sprites, int32_t width, uint32_t keyPixel,
            std::vector<Placed>& placed) {
    // Places sprites left to right with 2-pixel gaps and starts a new shelf when the next sprite
    // would pass width. A shelf is as tall as its tallest sprite, and shelves are 2 pixels apart.
    // With width 512 and 32-pixel sprites, each takes 34 pixels, so 15 fit in a row and the 16th
    // starts the next.
    int32_t x = 0, y = 0, shelf = 0;
    struct Spot {
        int32_t x, y;
    };
    std::vector<Spot> spots;
    for (const Drawing& d : sprites) {
        if (x + d.w > width) {
            x = 0;
            y += shelf + 2;
            shelf = 0;
        }
        spots.push_back({x, y});
        x += d.w + 2;
        shelf = std::max(shelf, d.h);
    }
    // The height is the smallest power of two that holds the last shelf; for example, shelves
    // ending at y 300 give 512.
    int32_t height = 1;
    while (height < y + shelf)
        height *= 2;
    Bitmap atlas(width, height);
    // Every pixel starts as the key. keyPixel is passed as plain RGB, so its alpha byte is 0.
    for (int32_t yy = 0; yy < height; ++yy)
        for (int32_t xx = 0; xx < width; ++xx)
            atlas.setPixel(xx, yy, keyPixel);
    for (size_t i = 0; i < sprites.size(); ++i) {
        // Each sprite is painted into its own bitmap at its own size, then copied in. Fully clear
        // pixels (alpha 0) become the key; every other pixel is copied as it is, partial alpha
        // included.
        Bitmap sprite(sprites[i].w, sprites[i].h);
        sprites[i].paint(sprite);
        for (int32_t yy = 0; yy < sprite.height(); ++yy)
            for (int32_t xx = 0; xx < sprite.width(); ++xx) {
                const uint32_t p = sprite.pixel(xx, yy);
                atlas.setPixel(spots[i].x + xx, spots[i].y + yy, (p >> 24) ? p : keyPixel);
            }
        // placed keeps the sprites' order, which nameTable writes out unchanged.
        placed.push_back(
            {sprites[i].name, spots[i].x, spots[i].y, spots[i].x + sprites[i].w, spots[i].y + sprites[i].h});
    }
    return atlas;
}

// The table beside an atlas: a fixed eight-byte header, then the key colour as blue, green and red
// plus a zero byte. One entry per sprite follows in placing order, and the table closes with eight
// underscores and a terminating zero.
std::vector<uint8_t> nameTable(uint32_t keyRgb, const std::vector<Placed>& placed) {
    std::vector<uint8_t> t = {'M', 'L', 'A', 'T', 1, 0, 0, 0};
    t.push_back(static_cast<uint8_t>(keyRgb));       // blue
    t.push_back(static_cast<uint8_t>(keyRgb >> 8));  // green
    t.push_back(static_cast<uint8_t>(keyRgb >> 16)); // red
    t.push_back(0);
    // Writes a value as four bytes, least significant first: 514 becomes 02 02 00 00.
    auto put = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            t.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    // An entry is the name, a zero byte, then left, top, right and bottom.
    for (const Placed& p : placed) {
        t.insert(t.end(), p.name.begin(), p.name.end());
        t.push_back(0);
        put(p.left);
        put(p.top);
        put(p.right);
        put(p.bottom);
    }
    const std::string end = "________";
    t.insert(t.end(), end.begin(), end.end());
    t.push_back(0);
    return t;
}

// Tints base with two noise layers, the coarser one weighted twice. The shade factor is 1 + (n -
// 0.5) * contrast: with contrast 0.4, n = 0.5 leaves base unchanged and n = 1 brightens it by 20%.
void terrain(Bitmap& b, const Colour& base, uint32_t seed, double contrast) {
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            // Noise that wraps every 32 pixels, so cells tile without seams.
            const double n = (noise(x, y, seed, 8, 4) * 2 + noise(x, y, seed + 1, 4, 8)) / 3;
            Colour c = shade(base, 1 + (n - 0.5) * contrast);
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
}

// ---- world-map spots (32 x 32 on a clear background, centred on the spot) ----

void crenellations(Bitmap& b, int32_t x0, int32_t x1, int32_t top, const Colour& c) {
    // Merlons 2 pixels wide and 2 tall, every 3 pixels, just above top; the last one is cut off at
    // x1.
    for (int32_t x = x0; x < x1; x += 3)
        fillRect(b, x, top - 2, std::min(x + 2, x1), top, c);
}

// Drawn back to front: ground shadow, curtain wall, two side towers at x 2 and 22 (battlements,
// windows and a shaded right edge), the keep with its blue roof, then the arched gate and a dark
// foot line.
void castlePicture(Bitmap& b) {
    const Colour wall{176, 170, 168}, dark{104, 98, 100}, roof{60, 80, 170};
    ellipse(b, 16, 29.5, 14, 2.5, Colour{0, 0, 0, 90});
    fillRect(b, 6, 15, 26, 30, wall);
    crenellations(b, 6, 26, 15, wall);
    for (const int32_t tx : {2, 22}) {
        fillRect(b, tx, 9, tx + 8, 30, shade(wall, 0.9));
        crenellations(b, tx, tx + 8, 9, shade(wall, 0.9));
        fillRect(b, tx + 3, 14, tx + 5, 18, dark);
        fillRect(b, tx + 7, 9, tx + 8, 30, shade(wall, 0.75));
    }
    fillRect(b, 12, 6, 20, 16, shade(wall, 1.1));
    const double keepRoof[] = {10.5, 6.5, 21.5, 6.5, 16, 0.5};
    polygon(b, keepRoof, 3, roof);
    fillRect(b, 15, 9, 17, 13, dark);
    ellipse(b, 16, 24, 3.5, 3.5, Colour{50, 36, 30});
    fillRect(b, 13, 24, 20, 30, Colour{50, 36, 30});
    fillRect(b, 6, 29, 26, 30, dark);
}

void townPicture(Bitmap& b) {
    // Three houses, the front one listed last so it overlaps the two behind. Each has a shaded
    // right wall, a roof rising 0.6 of its height above it, a lit window and a door centred at its
    // foot.
    const struct {
        double x, y, w, h;
        Colour wall, roof;
    } houses[] = {
        {2, 13, 11, 9, {214, 196, 160}, {150, 60, 44}},
        {18, 11, 12, 10, {200, 176, 136}, {120, 70, 50}},
        {9, 20, 14, 10, {226, 210, 176}, {170, 76, 50}},
    };
    ellipse(b, 16, 29.5, 15, 2.5, Colour{0, 0, 0, 80});
    for (const auto& h : houses) {
        const int32_t x0 = int32_t(h.x), y0 = int32_t(h.y), x1 = int32_t(h.x + h.w), y1 = int32_t(h.y + h.h);
        fillRect(b, x0, y0, x1, y1, h.wall);
        fillRect(b, x1 - 2, y0, x1, y1, shade(h.wall, 0.8));
        const double roof[] = {h.x - 1.5, h.y + 0.5,     h.x + h.w + 1.5,
                               h.y + 0.5, h.x + h.w / 2, h.y - h.h * 0.6};
        polygon(b, roof, 3, h.roof);
        fillRect(b, x0 + 2, y0 + 3, x0 + 4, y0 + 5, Colour{250, 220, 120});
        fillRect(b, int32_t(h.x + h.w / 2) - 1, y1 - 4, int32_t(h.x + h.w / 2) + 2, y1, Colour{80, 52, 36});
    }
    // Two bushes, one at each side.
    disc(b, 28, 26, 3.5, Colour{60, 120, 50});
    disc(b, 4, 26, 3, Colour{70, 130, 56});
}

// A wooden tower with a roof and window, behind a palisade.
void fortPicture(Bitmap& b) {
    const Colour log{128, 88, 52}, dark{82, 54, 32};
    ellipse(b, 16, 29.5, 15, 2.5, Colour{0, 0, 0, 90});
    fillRect(b, 11, 4, 21, 20, shade(log, 0.9));
    fillRect(b, 10, 3, 22, 6, dark);
    const double roof[] = {9, 4, 23, 4, 16, 0};
    polygon(b, roof, 3, Colour{96, 70, 50});
    fillRect(b, 14, 8, 18, 11, Colour{40, 28, 20});
    // Stakes every 3 pixels from x 1. Their tops alternate between y 16 and 15 with the parity of
    // x (x 1, 4, 7 give 16, 15, 16). x % 6 == 1 gives the plain log colour to x 1, 7, 13 and so
    // on, and the lighter one to the stakes between.
    for (int32_t x = 1; x < 31; x += 3) {
        const double top = 15 + (x % 2);
        line(b, x + 1, top, x + 1, 30, 2.6, x % 6 == 1 ? log : shade(log, 1.12));
        const double tip[] = {x - 0.3, top, x + 2.3, top, x + 1.0, top - 2.5};
        polygon(b, tip, 3, log);
    }
    // Two dark rails across the stakes, then a gate in the middle.
    line(b, 1, 20, 31, 20, 1.4, dark);
    line(b, 1, 26, 31, 26, 1.4, dark);
    fillRect(b, 13, 21, 19, 30, Colour{50, 34, 22});
}

// A mud bank, two pools with glints, a dead tree, reeds with brown heads, and three pale green
// lights.
void swampPicture(Bitmap& b) {
    const Colour mud{120, 104, 62}, pool{56, 118, 108}, reed{150, 170, 72}, wood{52, 40, 32};
    ellipse(b, 16, 21, 15.5, 9.5, shade(mud, 0.7));
    ellipse(b, 16, 20.5, 14.5, 8.5, mud);
    ellipse(b, 11, 21.5, 8, 4.8, shade(pool, 0.75));
    ellipse(b, 11, 21, 7, 4, pool);
    ellipse(b, 23, 18.5, 5.5, 3, pool);
    line(b, 7, 20, 12, 20, 1, Colour{200, 230, 220, 170});
    line(b, 21, 18, 24, 18, 1, Colour{200, 230, 220, 170});
    // A dead tree, so the spot reads as a fen and not as a lake.
    line(b, 16.5, 23, 17, 5, 2.4, wood);
    line(b, 16.9, 11, 23, 4, 1.4, wood);
    line(b, 16.7, 14, 10, 8, 1.4, wood);
    line(b, 21, 6, 24, 8, 1, wood);
    // Each reed leans by lean pixels from its foot at y 27 to its top at y 14, where its head
    // sits.
    for (const auto& [x, lean] : {std::pair{4.0, -1.5}, {6.5, 0.5}, {19.5, 1.0}, {26.5, -1.0}, {29.0, 1.5}}) {
        line(b, x, 27, x + lean, 14, 1.2, reed);
        ellipse(b, x + lean, 15.5, 1.2, 2.6, Colour{124, 76, 40});
    }
    for (const auto& [x, y] : {std::pair{13.0, 25.0}, {24.0, 23.0}, {9.0, 17.0}})
        disc(b, x, y, 1.0, Colour{200, 240, 120, 220});
}

// A rocky mound with a dark mouth: mines and dens.
void cavePicture(Bitmap& b) {
    const Colour rock{134, 118, 100};
    ellipse(b, 16, 29.5, 15, 2.5, Colour{0, 0, 0, 90});
    // The mound's outline as six x, y pairs; lit is a lighter facet on its upper left.
    const double mound[] = {1, 29, 6, 14, 12, 8, 19, 6, 26, 12, 31, 29};
    polygon(b, mound, 6, rock);
    const double lit[] = {6, 14, 12, 8, 19, 6, 15, 13, 9, 18};
    polygon(b, lit, 5, shade(rock, 1.25));
    ellipse(b, 16, 24, 6, 6, Colour{30, 22, 18});
    fillRect(b, 10, 24, 22, 30, Colour{30, 22, 18});
    // Two timber posts and a lintel frame the mouth.
    line(b, 9.5, 30, 9.5, 21, 1.6, Colour{110, 76, 44});
    line(b, 22.5, 30, 22.5, 21, 1.6, Colour{110, 76, 44});
    line(b, 8.5, 20.5, 23.5, 20.5, 1.8, Colour{110, 76, 44});
}

std::vector<Drawing> mainSprites() {
    // The main sprite list in atlas order: nine terrain cells, forest, wall, the unit sprites,
    // then the spots, missiles, markers and routes. pack places sprites in list order, so
    // inserting one shifts the rectangle of every later sprite in the table.
    std::vector<Drawing> s;
    const struct {
        const char* name;
        Colour colour;
        uint32_t seed;
        double contrast;
    } grounds[] = {
        {"grass", {80, 140, 60}, 1, 0.35},  {"grass2", {96, 150, 70}, 2, 0.45},
        {"dirt", {140, 105, 70}, 3, 0.4},   {"road", {170, 150, 115}, 4, 0.25},
        {"water", {50, 100, 170}, 5, 0.3},  {"sand", {210, 190, 140}, 6, 0.2},
        {"stone", {130, 130, 135}, 7, 0.5}, {"snow", {230, 235, 245}, 8, 0.12},
        {"floor", {110, 95, 80}, 9, 0.3},
    };
    // Each lambda captures its own copy of its grounds row.
    for (const auto& g : grounds)
        s.push_back({g.name, 32, 32, [g](Bitmap& b) { terrain(b, g.colour, g.seed, g.contrast); }});
    s.push_back({"forest", 32, 32, [](Bitmap& b) {
                     terrain(b, Colour{70, 120, 50}, 10, 0.3);
                     for (const auto& [x, y] : {std::pair{9.0, 12.0}, {23.0, 10.0}, {16.0, 24.0}}) {
                         disc(b, x, y + 2, 7, Colour{30, 70, 30});
                         disc(b, x - 1, y, 6, Colour{50, 110, 45});
                     }
                 }});
    s.push_back({"wall", 32, 32, [](Bitmap& b) {
                     terrain(b, Colour{120, 115, 110}, 11, 0.3);
                     // Mortar: a dark line every 8 rows and a vertical joint every 16 pixels,
                     // offset by 8 on alternate courses, so the bricks are staggered.
                     for (int32_t y = 0; y < 32; y += 8) {
                         fillRect(b, 0, y, 32, y + 1, Colour{60, 55, 50});
                         const int32_t off = (y / 8) % 2 ? 8 : 0;
                         for (int32_t x = off; x < 32; x += 16)
                             fillRect(b, x, y, x + 1, y + 8, Colour{60, 55, 50});
                     }
                 }});
    // A unit's picture and its facing frames; "W0" also stands for the person on the world map and
    // in the windows' lists.
    for (Drawing& d : unitSprites())
        s.push_back(std::move(d));
    s.push_back({"dragon", 64, 64, [](Bitmap& b) {
                     const Colour red{170, 40, 30};
                     ellipse(b, 30, 38, 20, 13, red);
                     const double wing[] = {22, 30, 6, 6, 36, 24};
                     polygon(b, wing, 3, shade(red, 0.7));
                     disc(b, 52, 26, 8, red);
                     disc(b, 55, 24, 1.5, Colour{255, 230, 80});
                     line(b, 12, 44, 2, 56, 4, red);
                 }});
    s.push_back({"castle", 32, 32, castlePicture});
    s.push_back({"town", 32, 32, townPicture});
    s.push_back({"fort", 32, 32, fortPicture});
    s.push_back({"arrow_m", 16, 8, [](Bitmap& b) {
                     line(b, 1, 4, 12, 4, 1.2, Colour{140, 90, 50});
                     const double head[] = {11, 1.5, 15.5, 4, 11, 6.5};
                     polygon(b, head, 3, Colour{210, 215, 225});
                 }});
    s.push_back({"stone_m", 12, 12, [](Bitmap& b) { disc(b, 6, 6, 4.5, Colour{120, 115, 110}); }});
    s.push_back({"cursor", 32, 32, [](Bitmap& b) {
                     // Two 8-pixel strokes at each corner, pointing inwards along the edges.
                     for (const auto& [x, y] : {std::pair{1, 1}, {31, 1}, {1, 31}, {31, 31}}) {
                         line(b, x, y, x + (x < 16 ? 8 : -8), y, 2, Colour{255, 230, 80});
                         line(b, x, y, x, y + (y < 16 ? 8 : -8), 2, Colour{255, 230, 80});
                     }
                 }});
    s.push_back({"select", 32, 16, [](Bitmap& b) { ring(b, 16, 8, 7, 1.5, Colour{120, 255, 140}); }});
    s.push_back({"shadow", 32, 16, [](Bitmap& b) { ellipse(b, 16, 8, 14, 6, Colour{0, 0, 0, 110}); }});
    s.push_back({"smoke", 32, 32, [](Bitmap& b) {
                     for (int i = 0; i < 5; ++i)
                         disc(b, 10 + i * 3, 22 - i * 3, 7 - i * 0.6, Colour{160, 160, 160, 90});
                 }});
    // Its pixels are drawn when the atlas is loaded.
    s.push_back({"t_circle", 64, 64, [](Bitmap&) {}});
    s.push_back({"swamp", 32, 32, swampPicture});
    s.push_back({"cave", 32, 32, cavePicture});
    // World-map routes: stretched along the route, so the length runs left to right.
    s.push_back({"route", 32, 8, [](Bitmap& b) {
                     terrain(b, Colour{150, 110, 70}, 12, 0.3);
                     fillRect(b, 0, 0, 32, 2, Colour{90, 62, 38});
                     fillRect(b, 0, 6, 32, 8, Colour{90, 62, 38});
                 }});
    s.push_back({"route_esc", 32, 8, [](Bitmap& b) {
                     fillRect(b, 0, 0, 32, 8, Colour{200, 210, 225});
                     // Dashes 4 pixels long every 8 pixels along the route.
                     for (int32_t x = 0; x < 32; x += 8)
                         fillRect(b, x, 0, x + 4, 8, Colour{90, 100, 130});
                 }});
    return s;
}

// How strongly a burst of eight frames shows: quick to rise, slower to fade.
double burstStrength(int frame) {
    // Indexed by frame, 0 to 7; callers stay within that range, and flashFrame caps its index at
    // 7.
    static const double kStrength[8] = {0.55, 0.8, 1.0, 1.0, 0.88, 0.68, 0.45, 0.22};
    return kStrength[frame];
}

// Attack: a ring of flame tongues that bursts out, crossed by two blade flashes, then breaks up into
// embers.
Painter chargeFrame(int frame) {
    // grow runs from 1/8 at frame 0 to 1 at frame 7, and reach eases out from it. On a 64-pixel
    // sprite (c = 32), frame 0 reaches 32 * (0.35 + 0.6 * 0.234), about 15.7 pixels, and frame 7
    // reaches 32 * 0.95 = 30.4.
    return [frame](Bitmap& b) {
        const double c = b.width() / 2.0, grow = (frame + 1) / 8.0;
        const double reach = c * (0.35 + 0.6 * (1 - (1 - grow) * (1 - grow)));
        const double s = burstStrength(frame);
        // The alphas scale with the burst strength, so the whole effect fades with it.
        const Colour outer{236, 80, 24, 200 * s}, inner{255, 196, 72, 230 * s};
        const int tongues = 12;
        // Two passes of twelve tongues. The second is turned half a step, 62% as long, narrower,
        // and drawn in the hotter inner colour. The whole ring turns 0.09 radians a frame.
        for (int pass = 0; pass < 2; ++pass) {
            const double scale = pass == 0 ? 1.0 : 0.62, spread = pass == 0 ? 0.2 : 0.14;
            for (int i = 0; i < tongues; ++i) {
                const double a = (i + 0.5 * pass) * 2 * kPi / tongues + frame * 0.09;
                const double len = reach * scale * (0.7 + 0.3 * noise(i * 7.0, frame * 3.0, 91 + pass, 1));
                const double root = reach * 0.3;
                // A thin triangle from two root points at 30% of the reach, spread either side of
                // the angle, out to the tip.
                const double tongue[] = {c + root * std::cos(a - spread), c + root * std::sin(a - spread),
                                         c + len * std::cos(a),           c + len * std::sin(a),
                                         c + root * std::cos(a + spread), c + root * std::sin(a + spread)};
                polygon(b, tongue, 3, pass == 0 ? outer : inner);
            }
        }
        disc(b, c, c, reach * 0.42, Colour{255, 150, 50, 220 * s});
        disc(b, c, c, reach * 0.3, Colour{255, 236, 170, 240 * s});
        // Blade flashes show only on frames 1 to 5: two diagonals crossing at the centre and a
        // fainter horizontal streak.
        if (frame >= 1 && frame <= 5) {
            const double blade = reach * 1.05, w = 1.2 + 1.6 * s;
            const Colour flash{255, 252, 236, 255 * s};
            line(b, c - blade * 0.7, c - blade * 0.7, c + blade * 0.7, c + blade * 0.7, w, flash);
            line(b, c + blade * 0.7, c - blade * 0.7, c - blade * 0.7, c + blade * 0.7, w, flash);
            line(b, c - blade, c, c + blade, c, w * 0.5, Colour{255, 240, 200, 180 * s});
        }
        // From frame 4 on, ten embers near the rim, spaced by a fixed angle step and turning with
        // the frame.
        if (frame >= 4) {
            for (int i = 0; i < 10; ++i) {
                const double a = i * 2.39996 + frame * 0.4;
                const double r = reach * (0.75 + 0.35 * noise(i * 5.0, frame * 2.0, 37, 1));
                disc(b, c + r * std::cos(a), c + r * std::sin(a), 1.2 + s, Colour{255, 170, 60, 230 * s});
            }
        }
    };
}

// Defence: a ring of light that spreads like a raised shield, six bright studs on its rim.
Painter flashFrame(int frame) {
    // grow runs from 0 at frame 0 to 1 at frame 7, and r = c * (0.3 + 0.55 * grow^0.7) spreads
    // fast, then slows. On a 64-pixel sprite, frame 0 is 9.6 and frame 7 is 27.2. The strength is
    // read one frame ahead, so frame 0 already shows at 0.8, and frames 6 and 7 both show at 0.22.
    return [frame](Bitmap& b) {
        const double c = b.width() / 2.0, grow = frame / 7.0;
        const double r = c * (0.3 + 0.55 * std::pow(grow, 0.7));
        const double s = burstStrength(std::min(frame + 1, 7));
        disc(b, c, c, r, Colour{90, 150, 255, 70 * s});
        ring(b, c, c, r * 0.62, 1.2, Colour{170, 220, 255, 120 * s});
        ring(b, c, c, r, 2.5 + 2 * s, Colour{150, 210, 255, 210 * s});
        ring(b, c, c, r, 1.2, Colour{240, 250, 255, 255 * s});
        // The hexagon's corners lie at 62% of the radius, on the inner ring; the studs sit on the
        // outer ring at the same angles, starting straight up.
        double hexagon[12];
        for (int i = 0; i < 6; ++i) {
            const double a = -kPi / 2 + i * kPi / 3;
            hexagon[2 * i] = c + r * 0.62 * std::cos(a);
            hexagon[2 * i + 1] = c + r * 0.62 * std::sin(a);
            disc(b, c + r * std::cos(a), c + r * std::sin(a), 1.5 + 1.5 * s, Colour{255, 255, 255, 240 * s});
        }
        polygon(b, hexagon, 6, Colour{120, 190, 255, 50 * s});
        disc(b, c, c, r * 0.2 * s, Colour{230, 245, 255, 160 * s});
    };
}

std::vector<Drawing> bloomSprites() {
    // Returns a painter that draws an edge disc of radius r, a core disc at 60% of it, and a small
    // white highlight up and to the left, all centred in whatever bitmap it is given.
    auto glowBall = [](Colour core, Colour edge, double r) {
        return [=](Bitmap& b) {
            const double c = b.width() / 2.0;
            disc(b, c, c, r, edge);
            disc(b, c, c, r * 0.6, core);
            disc(b, c - r * 0.2, c - r * 0.2, r * 0.25, kWhite);
        };
    };
    std::vector<Drawing> s = {
        {"fire", 32, 32, glowBall({255, 220, 90}, {240, 90, 20}, 9)},
        {"fire1", 32, 32, glowBall({255, 230, 120}, {250, 120, 30}, 7)},
        {"fire2", 32, 32, glowBall({255, 240, 160}, {255, 150, 40}, 5)},
        {"ice", 32, 32, glowBall({230, 250, 255}, {100, 180, 255}, 8)},
        {"light", 32, 32, glowBall({255, 255, 230}, {255, 240, 160}, 6)},
        {"heal_glow", 32, 32, glowBall({220, 255, 220}, {80, 220, 120}, 8)},
        {"thunder", 32, 32,
         [](Bitmap& b) {
             const double bolt[] = {19, 2, 9, 17, 15, 17, 11, 30, 23, 12, 17, 12};
             polygon(b, bolt, 6, Colour{255, 240, 120});
         }},
        {"spark", 16, 16,
         [](Bitmap& b) {
             line(b, 8, 1, 8, 15, 1.5, Colour{255, 250, 200});
             line(b, 1, 8, 15, 8, 1.5, Colour{255, 250, 200});
             disc(b, 8, 8, 2.5, kWhite);
         }},
    };
    // o_charge0 to o_charge7, then o_flash0 to o_flash7, each a 64 x 64 frame; the frame number is
    // captured in the painter.
    for (int frame = 0; frame < 8; ++frame)
        s.push_back({"o_charge" + std::to_string(frame), 64, 64, chargeFrame(frame)});
    for (int frame = 0; frame < 8; ++frame)
        s.push_back({"o_flash" + std::to_string(frame), 64, 64, flashFrame(frame)});
    return s;
}

bool writeAtlas(const fs::path& out, const std::string& suffix, const std::vector<Drawing>& sprites,
                uint32_t keyRgb, int32_t width) {
    // Packs the sprites, then writes the atlas as a 32-bit BMP named image<suffix>.dat and its
    // table as imagedata<suffix>.dat. The && stops at the first failure, so a failed atlas leaves
    // its table unwritten.
    std::vector<Placed> placed;
    const Bitmap atlas = pack(sprites, width, keyRgb, placed);
    return writeBmp(out / ("image/image" + suffix + ".dat"), atlas) &&
           writeBytes(out / ("image/imagedata" + suffix + ".dat"), nameTable(keyRgb, placed));
}

// ---- system pictures ----

Bitmap loadingPicture() {
    // A dusk landscape with the castle, under a gold ring of radius 60 and eight spokes from 40 to
    // 78 pixels out, every 45 degrees.
    Bitmap b = landscape(400, 300, 5, Colour{20, 24, 50}, Colour{90, 70, 110}, Colour{40, 40, 70},
                         Colour{20, 30, 30}, true);
    ring(b, 200, 150, 60, 6, Colour{230, 200, 120, 220});
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        line(b, 200 + 40 * std::cos(a), 150 + 40 * std::sin(a), 200 + 78 * std::cos(a),
             150 + 78 * std::sin(a), 3, Colour{230, 200, 120, 200});
    }
    return b;
}

Bitmap nextMessageMark() {
    // A pale triangle pointing down, on an otherwise unpainted 16 x 16.
    Bitmap b(16, 16);
    const double tri[] = {2, 4, 14, 4, 8, 13};
    polygon(b, tri, 3, Colour{250, 240, 200});
    return b;
}

// The main menu's region bar: a horizontal gradient, brightest where the two bars meet, with a lit
// top edge. Black is the menu's transparent colour, so no pixel may be black.
Bitmap regionBar(const Colour& deep, const Colour& bright, bool brightOnRight) {
    const int32_t w = 64, h = 24;
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // t runs from 0 at the dim end to 1 at the bright end. The mix factor, t squared times
            // 0.6 plus t times 0.4, stays low over most of the bar and climbs near the bright end:
            // t = 0.5 gives 0.35.
            const double t = (brightOnRight ? x : w - 1 - x) / double(w - 1);
            Colour c = mix(deep, bright, t * t * 0.6 + t * 0.4);
            // Rows: the top two are lit by 1.55, the next two by 1.25, and the bottom two darkened
            // to 0.6. The rows between fall from 1.08 to about 0.89.
            if (y < 2)
                c = shade(c, 1.55);
            else if (y < 4)
                c = shade(c, 1.25);
            else if (y >= h - 2)
                c = shade(c, 0.6);
            else
                c = shade(c, 1.08 - 0.2 * (y - 4) / double(h - 6));
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    return b;
}

// ---- title, prologue and maps ----

// A small integer hash for scattered details (stars, glyph jitter) that must repeat exactly.
uint32_t hashOf(uint32_t a, uint32_t b, uint32_t seed) {
    // Mixes the three inputs with multiplications and xor-shifts in unsigned 32-bit arithmetic,
    // where overflow wraps by the language's rules, so the same arguments always give the same
    // value.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

double hashUnit(uint32_t a, uint32_t b, uint32_t seed) {
    // The low 24 bits over 2^24, a value in [0, 1); low bits of 0x800000 give 0.5.
    return (hashOf(a, b, seed) & 0xFFFFFF) / double(0x1000000);
}

// Darkens towards the edges; strength 0..1 at the corners.
void vignette(Bitmap& b, double strength) {
    const double cx = b.width() / 2.0, cy = b.height() / 2.0;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            // d is 0 at the centre and 1 at the corners, and the shade is 1 - strength * d
            // squared. With strength 0.45, a corner keeps 55% of its brightness and the middle of
            // an edge (d squared = 0.5) keeps 77.5%.
            const double d = std::hypot((x - cx) / cx, (y - cy) / cy) / std::sqrt(2.0);
            Colour c = unpack(b.pixel(x, y));
            c = shade(c, 1 - strength * d * d);
            // Alpha is forced opaque, so any clear pixel becomes opaque too.
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
}

void birds(Bitmap& b, double x, double y, double span, int count, uint32_t seed, const Colour& c) {
    // Each bird is a V of two strokes. Its position within a span by 0.3 span box from (x, y) and
    // its size of 4 to 7 come from hashes of its index and the seed, so the same seed draws the
    // same flock.
    for (int i = 0; i < count; ++i) {
        const double bx = x + span * hashUnit(i, 1, seed), by = y + span * 0.3 * hashUnit(i, 2, seed);
        const double s = 4 + 3 * hashUnit(i, 3, seed);
        line(b, bx - s, by - s * 0.4, bx, by, 1.3, c);
        line(b, bx, by, bx + s, by - s * 0.5, 1.3, c);
    }
}

// Dawn over the marches: the castle on its ridge, the sun rising behind the hills, and a darker
// field low in the middle where the title's buttons stand.
Bitmap titlePicture() {
    const int32_t w = 800, h = 600;
    Bitmap b = landscape(w, h, 8, Colour{30, 44, 96}, Colour{250, 170, 110}, Colour{96, 90, 120},
                         Colour{46, 70, 44}, true);
    // The sun's glow is centred at (200, 282). The vertical distance is scaled by 1.4, so the glow
    // is wider than tall, and its strength, 0.55 * (1 - d / 260) squared, falls to 0 at 260
    // pixels.
    const double sx = w * 0.25, sy = h * 0.47;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double d = std::hypot(x - sx, (y - sy) * 1.4);
            const double glow = d < 260 ? 0.55 * (1 - d / 260) * (1 - d / 260) : 0;
            // Low in the middle the ground darkens, so that the title's buttons stand out; kept in
            // proportions, it stays under them when the picture is stretched.
            const double low = std::clamp((y - h * 0.55) / (h * 0.4), 0.0, 1.0);
            // low ramps from 0 at y 330 to 1 at y 570, and centre from 1 at x 400 to 0 at 240
            // pixels either side. At (400, 450), low is 0.5 and the mix towards night blue is 0.5
            // * 0.6 = 0.3.
            const double centre = std::clamp(1 - std::abs(x - w / 2.0) / (w * 0.3), 0.0, 1.0);
            Colour c = unpack(b.pixel(x, y));
            c = mix(c, Colour{255, 236, 180}, glow);
            c = mix(c, Colour{12, 14, 26}, low * (0.25 + 0.35 * centre));
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    // Seven birds in a 220 x 66 box near the top left.
    birds(b, w * 0.08, h * 0.16, 220, 7, 5, Colour{40, 30, 50});
    vignette(b, 0.45);
    return b;
}

struct ButtonLook {
    const char* file;
    const char* caption;
    Colour body;
};

// One plaque per title button, each written to image/ under its file name.
const ButtonLook kTitleButtons[] = {
    {"easy.png", "EASY", {62, 128, 74}}, {"normal.png", "NORMAL", {52, 86, 150}},
    {"hard.png", "HARD", {150, 44, 44}}, {"continue.png", "CONTINUE", {150, 112, 44}},
    {"tool.png", "TOOL", {92, 92, 104}},
};

// A rounded plaque 162 x 40 with its caption in pale capitals; outside the plaque is clear.
Bitmap titleButton(const ButtonLook& look) {
    const int32_t w = 162, h = 40;
    const double r = 10;
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The same signed distance as buttonSkin, with radius 10. The plaque gets a dark rim
            // 2.5 pixels deep, a lit band just inside it over the upper half, and a top-to-bottom
            // gradient on the face.
            const double qx = std::clamp(x + 0.5, r, w - r), qy = std::clamp(y + 0.5, r, h - r);
            const double d = std::hypot(x + 0.5 - qx, y + 0.5 - qy) - r;
            if (d > 0.5)
                continue;
            Colour c = mix(shade(look.body, 1.45), shade(look.body, 0.65), y / double(h - 1));
            if (d > -2.5)
                c = shade(look.body, 0.35);
            else if (d > -4 && y < h / 2)
                c = shade(look.body, 1.7);
            // Alpha softens the outline over one pixel: 255 * (0.5 - d) gives 127.5 on the outline
            // (d = 0) and 0 half a pixel outside.
            c.a = d > -0.5 ? 255 * (0.5 - d) : 255;
            b.setPixel(x, y, pack(c));
        }
    const Colour gold{236, 206, 120};
    // A gold diamond 10 pixels across, 14 pixels in from each end.
    for (const double cx : {14.0, w - 14.0}) {
        const double diamond[] = {cx, h / 2.0 - 5, cx + 5, h / 2.0, cx, h / 2.0 + 5, cx - 5, h / 2.0};
        polygon(b, diamond, 4, gold);
    }
    const double size = 15, stroke = 2.4;
    // The caption is centred with captionWidth at size 15; a dark copy 1.2 pixels down and right
    // is drawn first as its shadow.
    const double x = (w - captionWidth(look.caption, size)) / 2, y = (h - size) / 2;
    drawCaption(b, look.caption, x + 1.2, y + 1.2, size, stroke, Colour{20, 14, 10});
    drawCaption(b, look.caption, x, y, size, stroke, Colour{255, 244, 214});
    return b;
}

// The seven kingdoms raise their banners along a ridge at dusk.
Bitmap bannersPicture() {
    const int32_t w = 800, h = 600;
    Bitmap b = landscape(w, h, 12, Colour{44, 30, 80}, Colour{236, 130, 90}, Colour{70, 50, 80},
                         Colour{34, 30, 40}, false);
    // The first seven flags of kFlags, on poles 103 pixels apart from x 90 to 708, their bases
    // rising and falling with sin(i * 1.3).
    for (int i = 0; i < 7; ++i) {
        const FlagLook& f = kFlags[i];
        const double px = 90 + i * 103, base = h * 0.62 + 14 * std::sin(i * 1.3), top = base - 150;
        line(b, px, top, px, base, 4, Colour{60, 44, 30});
        disc(b, px, top - 3, 4, Colour{220, 190, 90});
        // Each 62 x 40 cloth waves by up to 6 pixels towards its free end and is laid on through
        // blend.
        for (int32_t x = 0; x < 62; ++x) {
            const double wave = 6 * std::sin(x / 62.0 * 2 * kPi + i) * x / 62.0;
            for (int32_t y = 0; y < 40; ++y) {
                Colour c = shade(f.field, 0.8 + 0.35 * (0.5 + 0.5 * std::cos(x / 62.0 * 2 * kPi + i)));
                c.a = 255;
                blend(b, static_cast<int32_t>(px) + 2 + x, static_cast<int32_t>(top + 4 + y + wave), c);
            }
        }
        // The emblem's vertical offset is the wave at the cloth's middle (x / 62 = 0.5), so it
        // rides with the cloth.
        emblem(b, px + 32, top + 24 + 3 * std::sin(0.5 * 2 * kPi + i), f);
    }
    birds(b, w * 0.55, h * 0.12, 260, 5, 9, Colour{30, 20, 40});
    vignette(b, 0.5);
    return b;
}

// Night over the northern forest: stars, the moon, and a red light among old stones.
Bitmap forestPicture() {
    const int32_t w = 800, h = 600;
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            Colour c = mix(Colour{6, 8, 24}, Colour{40, 50, 90}, y / double(h));
            const double mist = fractal(x, y * 3, 31, 160, 4);
            if (y > h * 0.35 && mist > 0.55)
                c = mix(c, Colour{90, 100, 130}, (mist - 0.55) * 1.2);
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    // 260 stars in the top 55%. Each star's place, brightness and size come from hashUnit with its
    // own second argument, so the sky is the same on every run.
    for (uint32_t i = 0; i < 260; ++i) {
        const double x = w * hashUnit(i, 11, 3), y = h * 0.55 * hashUnit(i, 12, 3);
        const double bright = 120 + 135 * hashUnit(i, 13, 3);
        disc(b, x, y, 0.6 + hashUnit(i, 14, 3), Colour{bright, bright, bright * 0.9 + 20, 255});
    }
    // The moon is a crescent: a pale disc, then a dark disc at alpha 200 drawn over its upper
    // right.
    disc(b, w * 0.8, h * 0.16, 42, Colour{246, 240, 210});
    disc(b, w * 0.8 + 14, h * 0.16 - 8, 38, Colour{10, 12, 30, 200});
    // Stones of a ruin, and the light between them.
    for (int i = 0; i < 5; ++i) {
        const double sx = 330 + i * 34, sy = 430 - (i % 2) * 12;
        fillRect(b, int32_t(sx), int32_t(sy - 60 + 10 * (i % 3)), int32_t(sx + 18), int32_t(sy + 10),
                 Colour{70, 72, 84});
    }
    // Eleven translucent discs, each at alpha 16, from radius 70 down to 10. The centre lies under
    // all of them, so the light grows stronger towards it.
    for (double r = 70; r > 4; r -= 6)
        disc(b, 405, 400, r, Colour{255, 60, 40, 16});
    disc(b, 405, 400, 5, Colour{255, 200, 160});
    // Three rows of pines, the nearest darkest.
    for (int row = 0; row < 3; ++row) {
        // Row 0 is the farthest and palest. Each row fills from its tree line to the bottom, so
        // the next, lower row covers it. Row 0 leaves a gap between x 300 and 520, so the ruin and
        // its light stay in view.
        const Colour pine = mix(Colour{40, 50, 70}, Colour{4, 8, 10}, row / 2.0);
        const double base = h * (0.72 + 0.12 * row);
        for (int i = 0; i < 40; ++i) {
            const double x = (i + hashUnit(i, row, 7)) * w / 36.0 - 20,
                         th = 90 + 70 * hashUnit(i, row, 8) + 30 * row;
            if (row == 0 && x > 300 && x < 520)
                continue;
            const double tree[] = {x - th * 0.22, base, x + th * 0.22, base, x, base - th};
            polygon(b, tree, 3, pine);
        }
        fillRect(b, 0, int32_t(base), w, h, pine);
    }
    vignette(b, 0.4);
    return b;
}

// The bundled world's spots, so that the maps keep land and clear ground under them.
struct MapSpot {
    double x, y;
};
// In pixels of the 1024 x 768 map pictures. landHeight raises land round each of these points, and
// mapPicture keeps mountains, woods and the river clear of them.
const MapSpot kMapSpots[] = {{120, 340}, {260, 300}, {420, 180}, {380, 460}, {240, 480},
                             {640, 300}, {560, 420}, {820, 220}, {880, 380}, {720, 500}};

// Above 0 on land; the main coast follows a noisy ellipse, and every spot stands on land.
double landHeight(double x, double y) {
    // e is 1 at (510, 360) and 0 on the ellipse with radii 470 and 330. Each spot adds a bump of
    // up to 0.6 that falls off over about 70 pixels, and only the strongest bump counts, so at a
    // spot's own point near is 0.6.
    const double e = 1 - std::hypot((x - 510) / 470, (y - 360) / 330);
    double near = 0;
    for (const MapSpot& s : kMapSpots)
        near =
            std::max(near, 0.6 * std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / (70.0 * 70.0)));
    return e * 0.8 + (fractal(x, y, 77, 170, 5) - 0.5) * 0.7 + near;
}

// True when any spot is strictly closer than distance.
bool nearSpot(double x, double y, double distance) {
    for (const MapSpot& s : kMapSpots)
        if (std::hypot(x - s.x, y - s.y) < distance)
            return true;
    return false;
}

// A triangle 2s wide and 1.2s high standing on (x, y), with its right half shaded and both slopes
// inked.
void mountain(Bitmap& b, double x, double y, double s, const Colour& ink) {
    const double body[] = {x - s, y, x, y - s * 1.2, x + s, y};
    polygon(b, body, 3, Colour{176, 150, 112});
    const double shadow[] = {x, y - s * 1.2, x + s, y, x + s * 0.2, y};
    polygon(b, shadow, 3, Colour{140, 112, 80});
    line(b, x - s, y, x, y - s * 1.2, 1.3, ink);
    line(b, x, y - s * 1.2, x + s, y, 1.3, ink);
}

// A trunk up to 0.6s, and an inked round crown centred s above the foot.
void tree(Bitmap& b, double x, double y, double s, const Colour& ink) {
    line(b, x, y, x, y - s * 0.6, 1.2, ink);
    disc(b, x, y - s, s * 0.62, Colour{112, 128, 78});
    ring(b, x, y - s, s * 0.62, 1.1, ink);
}

// Eight points from the centre: the four cardinal ones reach r and the four between reach 0.55r. i
// = 0 points straight up and is drawn red, with the N caption above it.
void compassRose(Bitmap& b, double cx, double cy, double r, const Colour& ink) {
    ring(b, cx, cy, r * 0.72, 1.4, ink);
    ring(b, cx, cy, r * 0.2, 1.2, ink);
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4 - kPi / 2, len = i % 2 ? r * 0.55 : r;
        const double side = a + kPi / 2, wd = r * 0.12;
        const double point[] = {cx + len * std::cos(a),   cy + len * std::sin(a),   cx + wd * std::cos(side),
                                cy + wd * std::sin(side), cx - wd * std::cos(side), cy - wd * std::sin(side)};
        polygon(b, point, 3, i == 0 ? Colour{150, 40, 30} : ink);
    }
    drawCaption(b, "N", cx - r * 0.13 * 1.0 - 2, cy - r - 20, 14, 2, ink);
}

// The parchment map of the marches. The world map scrolls over it; the selection map is the same
// land seen on a darker table with a grid.
Bitmap mapPicture(int32_t w, int32_t h, bool table) {
    const Colour ink{70, 48, 30};
    Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double stain = fractal(x, y, 5, 90, 4), grain = noise(x, y, 6, 2);
            // Paper first: a parchment colour shaded by a stain fractal and a fine grain.
            Colour paper = shade(Colour{226, 204, 160}, 0.86 + 0.22 * stain + 0.05 * (grain - 0.5));
            const double land = landHeight(x, y);
            Colour c;
            // Land above 0 shows the paper; the band just above the coast, where height is under
            // 0.014, is mostly ink and draws the coastline.
            if (land > 0) {
                c = paper;
                if (land < 0.014)
                    c = mix(paper, ink, 0.8); // the coastline
            } else {
                // The sea darkens towards blue-grey with depth, from a factor of 0.45 up to at
                // most 0.75, and thin ink contours follow depths 0.04 and 0.08.
                c = mix(paper, Colour{120, 150, 150}, 0.45 + std::min(-land, 0.3));
                for (const double band : {0.04, 0.08})
                    if (std::abs(-land - band) < 0.005)
                        c = mix(c, ink, 0.35);
            }
            // The table version for the selection map is darker by 0.78, with a grid line every 64
            // pixels.
            if (table) {
                c = shade(c, 0.78);
                if (x % 64 == 0 || y % 64 == 0)
                    c = mix(c, Colour{60, 40, 30}, 0.3);
            }
            c.a = 255;
            b.setPixel(x, y, pack(c));
        }
    // Mountains on the high ground, woods in the low, none on the spots.
    for (int32_t gy = 0; gy < h; gy += 26)
        for (int32_t gx = 0; gx < w; gx += 26) {
            // One mark per 26-pixel cell, jittered by up to 20 pixels. There is none below height
            // 0.12 or within 40 pixels of a spot; otherwise a mountain where the ridge fractal
            // passes 0.63, else a tree where the wood fractal passes 0.53.
            const double x = gx + 20 * hashUnit(gx, gy, 21), y = gy + 20 * hashUnit(gx, gy, 22);
            if (landHeight(x, y) < 0.12 || nearSpot(x, y, 40))
                continue;
            const double ridge = fractal(x, y, 88, 150, 3), wood = fractal(x, y, 99, 110, 3);
            if (ridge > 0.63)
                mountain(b, x, y, 9 + 5 * hashUnit(gx, gy, 23), ink);
            else if (wood > 0.53)
                tree(b, x, y, 6 + 2 * hashUnit(gx, gy, 24), ink);
        }
    // A river from the northern hills to the southern sea.
    double rx = 470, ry = 60;
    // The river walks 9 pixels down a step from (470, 60), with a sideways drift from a fractal on
    // the step number plus a steady 1.2 pixels to the right. It stops after 80 steps or when it
    // reaches the sea. Steps within 30 pixels of a spot draw nothing, but the walk goes on past
    // them.
    for (int i = 0; i < 80 && landHeight(rx, ry) > 0; ++i) {
        const double nx = rx + 14 * (fractal(i * 9.0, 0, 41, 30, 2) - 0.5) * 2 + 1.2, ny = ry + 9;
        if (!nearSpot(nx, ny, 30))
            line(b, rx, ry, nx, ny, 2.2, Colour{90, 120, 140});
        rx = nx;
        ry = ny;
    }
    compassRose(b, w - 90, 100, 46, ink);
    // A double border of 2-pixel ink lines, 10 and 16 pixels in from each edge.
    for (const int32_t inset : {10, 16}) {
        fillRect(b, inset, inset, w - inset, inset + 2, ink);
        fillRect(b, inset, h - inset - 2, w - inset, h - inset, ink);
        fillRect(b, inset, inset, inset + 2, h - inset, ink);
        fillRect(b, w - inset - 2, inset, w - inset, h - inset, ink);
    }
    vignette(b, table ? 0.55 : 0.35);
    return b;
}

bool writeJpeg(const fs::path& path, const Bitmap& b) {
    // Quality 90, through the encodeJpeg from Jpeg.h.
    return writeBytes(path, encodeJpeg(b, 90));
}
} // namespace

// out is the scenario folder. Files go to its image, face, flag, icon and picture folders, and the
// system pictures also go to a_system beside it.
bool writeBundledArt(const fs::path& out) {
    bool ok = writeSkins(out);
    for (const FaceLook& f : kFaces)
        ok = writePng(out / "face" / (std::string(f.name) + ".png"), face(f)) && ok;
    for (const FlagLook& f : kFlags)
        ok = writeBmp(out / "flag" / (std::string(f.name) + ".bmp"), flag(f)) && ok;
    std::vector<Drawing> iconFiles = icons();
    for (Drawing& d : skillIcons())
        iconFiles.push_back(std::move(d));
    for (const Drawing& d : iconFiles) {
        Bitmap b(d.w, d.h);
        d.paint(b);
        ok = writePng(out / "icon" / d.name, b) && ok;
    }
    // The picture folder: two landscapes, two standing figures and the dusk view.
    ok = writePng(out / "picture/title.png",
                  landscape(800, 600, 1, Colour{90, 140, 210}, Colour{230, 200, 170}, Colour{90, 120, 140},
                            Colour{60, 110, 50}, true)) &&
         ok;
    ok = writePng(out / "picture/field.png",
                  landscape(800, 600, 2, Colour{120, 170, 230}, Colour{220, 230, 240}, Colour{100, 140, 120},
                            Colour{90, 140, 60}, false)) &&
         ok;
    // kFaces[1] is the knight; kFaces[10], the orc, serves vald_stand.
    ok = writePng(out / "picture/knight_stand.png", standingFigure(kFaces[1])) && ok;
    ok = writePng(out / "picture/vald_stand.png", standingFigure(kFaces[10])) && ok;
    ok = writePng(out / "picture/dusk.png", landscape(640, 480, 3, Colour{40, 30, 80}, Colour{240, 140, 90},
                                                      Colour{70, 50, 90}, Colour{40, 40, 50}, true)) &&
         ok;
    ok = writePng(out / "image/_wnd0.png", contractPanel()) && ok;
    ok = writePng(out / "image/bluebar.png", regionBar(Colour{16, 28, 96}, Colour{90, 160, 255}, true)) && ok;
    ok = writePng(out / "image/redbar.png", regionBar(Colour{96, 16, 20}, Colour{255, 96, 80}, false)) && ok;
    ok = writePng(out / "image/title.png", titlePicture()) && ok;
    for (const ButtonLook& look : kTitleButtons)
        ok = writePng(out / "image" / look.file, titleButton(look)) && ok;
    ok = writeJpeg(out / "image/pre1.jpg", bannersPicture()) && ok;
    ok = writeJpeg(out / "image/pre2.jpg", forestPicture()) && ok;
    ok = writeJpeg(out / "image/worldmap.jpg", mapPicture(1024, 768, false)) && ok;
    ok = writePng(out / "image/select_map.png", mapPicture(1024, 768, true)) && ok;
    // The battlefields' pictures come last, so the others keep their places in the atlas.
    std::vector<Drawing> sprites = mainSprites();
    // Appended to the main sprites in a fixed order; each group's rectangles depend on every
    // sprite before it.
    for (Drawing& d : battleSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : unitMarkSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : combatSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : weaponSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : breakableWallSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : creatureSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : bloomSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : combatBloomSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : skillBloomSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : battleWindowSprites())
        sprites.push_back(std::move(d));
    for (Drawing& d : dungeonSprites())
        sprites.push_back(std::move(d));
    // Both atlases share one layout: the view draws missiles, flashes and weapons from the bloom
    // atlas and any other sprite from the main one, with the coordinates of one table. Wide enough
    // for seven 64-pixel fire frames a row.
    ok = writeAtlas(out, "", sprites, 0xFF00FF, 512) && ok;
    ok = writeAtlas(out, "2", sprites, 0x00FF00, 512) && ok;
    ok = writeBattleMaps(out) && ok;
    // The system pictures are read beside the scenario folders; the scenario keeps copies as the
    // fallback.
    const fs::path system = out.parent_path() / "a_system";
    // With out as data/a_default, system is data/a_system; load.png and lockon.png are written
    // only there.
    ok = writePng(system / "load.png", loadingPicture()) && ok;
    ok = writePng(system / "lockon.png", lockOnPicture()) && ok;
    // The next-message mark and the all-troops picture go to both a_system and the scenario's
    // image folder.
    for (const fs::path& dir : {system, out / "image"}) {
        ok = writePng(dir / "nextmsg.png", nextMessageMark()) && ok;
        ok = writePng(dir / "alltp.png", allTroopsPicture()) && ok;
    }
    return ok;
}

} // namespace art
