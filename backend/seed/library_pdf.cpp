// Draws the study library's documents as PDFs with cairo: A4 pages of real, selectable text
// (DejaVu Sans, which cairo embeds as a subset with its Unicode map, so a reader can extract
// it), the page number in the footer, and diagram pages that are one painted raster picture,
// as a scanned page is, so that a reader meets pages with no text on them.
#include <cairo-pdf.h>
#include <cairo.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "seed/library.hpp"

namespace {

// PDF user space is in points (1/72 inch); A4 is 595 by 842.
constexpr double kWidth = 595;  // A4 in points
constexpr double kHeight = 842;
constexpr double kLeft = 64;
// The text column runs from 64 to 531, so it is 467 points wide.
constexpr double kRight = kWidth - 64;
constexpr double kTop = 70;
// 764 is the lowest baseline a text line may have; the footer's baseline is 798.
constexpr double kBottom = kHeight - 78;  // the text ends above the footer
constexpr double kFooter = kHeight - 44;
// A family name for cairo's toy font API; the face actually used comes from the system's font
// lookup.
constexpr const char* kFont = "DejaVu Sans";
// A diagram page is rasterised at this many pixels per point.
constexpr double kRaster = 1.5;

// Red, green and blue components, each from 0 to 1.
struct Colour {
    double r, g, b;
};
constexpr Colour kInk{0.06, 0.09, 0.16};
constexpr Colour kHeading{0.12, 0.23, 0.54};
constexpr Colour kMuted{0.39, 0.45, 0.55};
constexpr Colour kRule{0.80, 0.84, 0.89};

void colour(cairo_t* cr, Colour c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// Sets the face and size that advance, check_glyphs and text_at then use, so callers must call it
// before measuring.
void font(cairo_t* cr, double size, bool bold = false) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// x_advance is how far show_text moves the pen, so centring and wrapping measure text exactly as
// it will be drawn.
double advance(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// Cairo's text API draws a character the font lacks as an empty box, so the data may use only
// what DejaVu Sans has.
void check_glyphs(cairo_t* cr, const std::string& text) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    const auto status =
        cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, text.c_str(), -1, &glyphs,
                                         &count, nullptr, nullptr, nullptr);
    // A failed conversion, such as invalid UTF-8, counts as missing.
    bool missing = status != CAIRO_STATUS_SUCCESS;
    for (int i = 0; i < count && !missing; ++i) {
        // Glyph index 0 is the font's notdef glyph, which is what an unknown character maps to.
        missing = glyphs[i].index == 0;
    }
    // The glyph array is allocated by cairo and must be freed with cairo_glyph_free.
    cairo_glyph_free(glyphs);
    if (missing) {
        throw std::runtime_error("the font has no glyph for a character of \"" + text + "\"");
    }
}

// Every string drawn in this file, including footers and diagram labels, passes the glyph check
// here. y is the baseline.
void text_at(cairo_t* cr, double x, double y, const std::string& text) {
    check_glyphs(cr, text);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

void centred(cairo_t* cr, double x, double y, const std::string& text) {
    text_at(cr, x - advance(cr, text) / 2, y, text);
}

// Greedy line breaking at blanks in the current font; a word wider than the line stands alone.
std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double width) {
    // For example, with width 100, if "alpha beta" measures 90 and "alpha beta gamma" 150, the
    // text "alpha beta gamma" gives the lines "alpha beta" and "gamma".
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        // Only ' ' splits words. A run of blanks yields empty words that are skipped, so "a  b"
        // becomes "a b". Tabs and newlines stay inside words.
        const auto end = text.find(' ', at);
        const std::string word = text.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (word.empty()) {
            continue;
        }
        const std::string longer = line.empty() ? word : line + " " + word;
        // The first word of a line is never measured, so a too-wide word is placed alone and
        // overhangs the right margin.
        if (!line.empty() && advance(cr, longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // Empty or all-blank text gives no lines.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Lays out text lines from `y` down; answers the baseline after the last one. Past the text
// area the page is too full, which the data must fix.
double lines_at(cairo_t* cr, const std::vector<std::string>& lines, double x, double y,
                double leading, const std::string& where) {
    for (const auto& l : lines) {
        // Checked before each line, so a baseline exactly at 764 still fits. With leading 16.5,
        // lines at 750 and 766.5 throw on the second.
        if (y > kBottom) {
            throw std::runtime_error(where + ": the text does not fit on its page");
        }
        text_at(cr, x, y, l);
        y += leading;
    }
    // One leading below the last baseline, which is where the next block starts.
    return y;
}

void footer(cairo_t* cr, int page, int pages) {
    font(cr, 9);
    colour(cr, kMuted);
    centred(cr, kWidth / 2, kFooter,
            "Page " + std::to_string(page) + " of " + std::to_string(pages));
}

void text_page(cairo_t* cr, const LibraryDocument& d, const std::string& category, int page,
               const std::string& where) {
    // page is 1-based.
    const LibraryPage& p = d.pages[static_cast<std::size_t>(page - 1)];
    const double width = kRight - kLeft;
    double y = kTop;
    // Only the first page carries the category strip, the title and a rule under it.
    if (page == 1) {
        font(cr, 9, true);
        colour(cr, kMuted);
        text_at(cr, kLeft, y, "MENTORVALE STUDY LIBRARY · " + category);
        y += 26;
        font(cr, 18, true);
        colour(cr, kInk);
        // With a one-line title: the strip's baseline is 70, the title's is 96, y becomes 119, the
        // rule is drawn at 109, and the body starts at 133.
        y = lines_at(cr, wrap(cr, d.title, width), kLeft, y, 23, where);
        cairo_set_line_width(cr, 1);
        colour(cr, kRule);
        cairo_move_to(cr, kLeft, y - 10);
        cairo_line_to(cr, kRight, y - 10);
        cairo_stroke(cr);
        y += 14;
    }
    if (!p.heading.empty()) {
        font(cr, 13.5, true);
        colour(cr, kHeading);
        y = lines_at(cr, wrap(cr, p.heading, width), kLeft, y, 18, where) + 6;
    }
    font(cr, 11.5);
    colour(cr, kInk);
    // In UTF-8 "•" is three bytes, so bullet.size() is 4 and substr drops exactly the bullet and
    // its blank. rfind(bullet, 0) == 0 tests for a leading bullet.
    const std::string bullet = "• ";
    for (const auto& paragraph : p.paragraphs) {
        if (paragraph.rfind(bullet, 0) == 0) {
            // A list item hangs from its bullet.
            const double indent = 14;
            // Past the text area the bullet is not drawn; lines_at then reports the overflow for
            // the item's first line.
            if (y <= kBottom) {
                text_at(cr, kLeft + 2, y, "•");
            }
            y = lines_at(cr, wrap(cr, paragraph.substr(bullet.size()), width - indent),
                         kLeft + indent, y, 16.5, where);
            // List items get 4 points after them, paragraphs 8, so a list sits tighter than prose.
            y += 4;
        } else {
            y = lines_at(cr, wrap(cr, paragraph, width), kLeft, y, 16.5, where) + 8;
        }
    }
    // The footer shows the 1-based page and the document's total page count.
    footer(cr, page, static_cast<int>(d.pages.size()));
}

// Diagrams, drawn in page points onto a raster surface.

void stroke_line(cairo_t* cr, double x1, double y1, double x2, double y2) {
    // cairo_stroke consumes the path, so each call draws one segment with the current source and
    // width.
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

// (x, y) is the tip. angle is the direction it points: 0 is right and -π/2 is up, since y grows
// downward. The two back corners lie `size` behind the tip at ±0.4 radians.
void arrow_head(cairo_t* cr, double x, double y, double angle, double size = 8) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - size * std::cos(angle - 0.4), y - size * std::sin(angle - 0.4));
    cairo_line_to(cr, x - size * std::cos(angle + 0.4), y - size * std::sin(angle + 0.4));
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A label with a leader line from the label to the point it names.
void label(cairo_t* cr, double lx, double ly, double px, double py, const std::string& text,
           bool right) {
    // Resets the colour to ink, but uses the caller's font, which advance needs in order to place
    // the leader.
    colour(cr, kInk);
    cairo_set_line_width(cr, 0.8);
    // A label on the right starts its leader 4 points left of its text; one on the left starts 4
    // points past its text's end. ly - 4 is about mid-height of the text.
    stroke_line(cr, right ? lx - 4 : lx + advance(cr, text) + 4, ly - 4, px, py);
    cairo_arc(cr, px, py, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
    text_at(cr, lx, ly, text);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0) {
    // The transform shapes a unit circle into the ellipse. restore undoes the transform but keeps
    // the path, so a later stroke has an even, unscaled width.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Starts a new sub-path so that no line joins the current point to the first corner arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void plant_cell(cairo_t* cr) {
    // In page points, the cell spans x 150 to 445 and y 190 to 590.
    const double x = 150, y = 190, w = 295, h = 400;
    // Cell wall, then the membrane just inside it, then cytoplasm.
    rounded(cr, x, y, w, h, 26);
    cairo_set_source_rgb(cr, 0.80, 0.92, 0.76);
    // fill_preserve keeps the path so that it can then be stroked in the outline colour.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.20, 0.45, 0.20);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    // Inset by 9, inside the 7-point wall stroke, half of which lies inside the path.
    rounded(cr, x + 9, y + 9, w - 18, h - 18, 20);
    cairo_set_source_rgb(cr, 0.93, 0.97, 0.88);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.35, 0.55, 0.30);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The large central vacuole.
    rounded(cr, x + 70, y + 80, 160, 230, 40);
    cairo_set_source_rgb(cr, 0.80, 0.90, 0.98);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.30, 0.50, 0.75);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Nucleus with its nucleolus, pushed to the side by the vacuole.
    cairo_arc(cr, x + 245, y + 70, 30, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.85, 0.78, 0.92);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.40, 0.25, 0.55);
    cairo_stroke(cr);
    cairo_arc(cr, x + 250, y + 66, 9, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.40, 0.25, 0.55);
    cairo_fill(cr);
    // Chloroplasts around the edge, with their stacked membranes.
    const std::vector<std::array<double, 3>> chloroplasts = {
        {x + 35, y + 120, 0.4},  {x + 35, y + 260, -0.3}, {x + 60, y + 350, 0.2},
        {x + 250, y + 180, 1.2}, {x + 255, y + 300, 1.4}, {x + 150, y + 360, 0.1}};
    // Each entry is a centre and a rotation in radians.
    for (const auto& [cx, cy, a] : chloroplasts) {
        ellipse(cr, cx, cy, 20, 10, a);
        cairo_set_source_rgb(cr, 0.25, 0.60, 0.25);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.12, 0.38, 0.12);
        cairo_set_line_width(cr, 1);
        for (int i = -1; i <= 1; ++i) {
            // The three strokes sit 9 points apart along the long axis. Each is 8 points long and
            // runs across the ellipse.
            const double dx = 9 * i * std::cos(a), dy = 9 * i * std::sin(a);
            stroke_line(cr, cx + dx - 4 * std::sin(a), cy + dy + 4 * std::cos(a),
                        cx + dx + 4 * std::sin(a), cy + dy - 4 * std::cos(a));
        }
    }
    // Mitochondria.
    for (const auto& [cx, cy] : std::vector<std::pair<double, double>>{
             {x + 40, y + 50}, {x + 250, y + 240}, {x + 110, y + 365}}) {
        // Stroked with the line width of 1 left by the chloroplast loop.
        ellipse(cr, cx, cy, 12, 6, 0.5);
        cairo_set_source_rgb(cr, 0.95, 0.62, 0.35);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.60, 0.30, 0.10);
        cairo_stroke(cr);
    }
    // One font for every label, which label's leader placement depends on.
    font(cr, 12);
    // The labels at x 470 sit right of the cell's edge at 445.
    label(cr, 470, 225, x + w - 2, y + 40, "Cell wall", true);
    label(cr, 470, 300, x + w - 10, y + 130, "Cell membrane", true);
    label(cr, 470, 165, x + 260, y + 55, "Nucleus", true);
    label(cr, 470, 370, x + 255, y + 300, "Chloroplast", true);
    label(cr, 470, 460, x + 150, y + 250, "Vacuole", true);
    label(cr, 40, 250, x + 40, y + 50, "Mitochondrion", false);
    label(cr, 40, 420, x + 30, y + 190, "Cytoplasm", false);
    label(cr, 40, 560, x + 60, y + 350, "Chloroplast", false);
}

void converging_lens(cairo_t* cr) {
    const double axis = 400, lens = 300, f = 70;
    const double u = 180, object_h = 70;
    // By the thin-lens relation 1/u + 1/v = 1/f: v = 180·70/110 ≈ 114.5 and the image height ≈
    // 70·114.5/180 ≈ 44.5, so ox = 120 and ix ≈ 414.5, between F (370) and 2F (440).
    const double v = u * f / (u - f), image_h = object_h * v / u;
    const double ox = lens - u, ix = lens + v;
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 1);
    stroke_line(cr, 40, axis, 555, axis);
    // The lens, thick in the middle.
    cairo_move_to(cr, lens, axis - 130);
    // The two Bézier curves bulge 22 points either side of x 300, from 130 above the axis to 130
    // below it.
    cairo_curve_to(cr, lens + 22, axis - 60, lens + 22, axis + 60, lens, axis + 130);
    cairo_curve_to(cr, lens - 22, axis + 60, lens - 22, axis - 60, lens, axis - 130);
    cairo_set_source_rgb(cr, 0.78, 0.88, 0.98);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.20, 0.40, 0.70);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    font(cr, 12);
    colour(cr, kInk);
    for (const auto& [dx, name] : std::vector<std::pair<double, std::string>>{
             {-2 * f, "2F"}, {-f, "F"}, {f, "F"}, {2 * f, "2F"}}) {
        stroke_line(cr, lens + dx, axis - 5, lens + dx, axis + 5);
        centred(cr, lens + dx, axis + 22, name);
    }
    // Object (upright, beyond 2F) and image (inverted, between F and 2F).
    cairo_set_source_rgb(cr, 0.10, 0.45, 0.20);
    cairo_set_line_width(cr, 3);
    // The 3-point shaft stops 8 short of the tip, so its end does not show past the arrow head.
    stroke_line(cr, ox, axis, ox, axis - object_h + 8);
    arrow_head(cr, ox, axis - object_h, -M_PI / 2, 12);
    cairo_set_source_rgb(cr, 0.70, 0.15, 0.15);
    stroke_line(cr, ix, axis, ix, axis + image_h - 8);
    arrow_head(cr, ix, axis + image_h, M_PI / 2, 12);
    // Two rays from the top of the object: parallel then through F, and through the centre.
    cairo_set_source_rgb(cr, 0.85, 0.50, 0.05);
    cairo_set_line_width(cr, 1.5);
    const double top = axis - object_h, bottom = axis + image_h;
    stroke_line(cr, ox, top, lens, top);
    // From (300, 330) to the image tip (414.5, 444.5) the slope is 1, so this ray crosses the axis
    // at x 370, the far focus, and runs on 40 points past the image.
    stroke_line(cr, lens, top, ix + 40, top + (ix + 40 - lens) * (bottom - top) / (ix - lens));
    // The line from (120, 330) to the image tip reaches y 400 at x 300, so it passes through the
    // lens centre as drawn.
    stroke_line(cr, ox, top, ix + 40, top + (ix + 40 - ox) * (bottom - top) / (ix - ox));
    arrow_head(cr, (ox + lens) / 2, top, 0);
    font(cr, 12);
    colour(cr, kInk);
    centred(cr, ox, top - 14, "Object");
    centred(cr, ix, bottom + 34, "Image");
    text_at(cr, 440, axis - 10, "Principal axis");
    centred(cr, lens, axis - 142, "Converging lens");
    font(cr, 11);
    colour(cr, kMuted);
    centred(cr, kWidth / 2, 600, "Object beyond 2F: the image is real, inverted and diminished,");
    centred(cr, kWidth / 2, 616, "and it forms between F and 2F on the other side of the lens.");
}

void exponential_log(cairo_t* cr) {
    // Graph paper: 1 unit = 50 points, origin at (220, 470), x from -3 to 6, y from -3 to 6.
    const double ox = 220, oy = 470, unit = 50;
    // Units to points, with y flipped: px(-3) = 70, px(6) = 520, py(6) = 170, py(-3) = 620.
    auto px = [&](double x) { return ox + x * unit; };
    auto py = [&](double y) { return oy - y * unit; };
    cairo_set_line_width(cr, 0.5);
    cairo_set_source_rgb(cr, 0.86, 0.90, 0.95);
    for (int i = -3; i <= 6; ++i) {
        stroke_line(cr, px(i), py(-3), px(i), py(6));
        stroke_line(cr, px(-3), py(i), px(6), py(i));
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 1.5);
    stroke_line(cr, px(-3), oy, px(6), oy);
    stroke_line(cr, ox, py(-3), ox, py(6));
    arrow_head(cr, px(6.1), oy, 0);
    arrow_head(cr, ox, py(6.1), -M_PI / 2);
    font(cr, 10);
    colour(cr, kMuted);
    // The axis numbers skip 0 and the end values -3 and 6.
    for (int i = -2; i <= 5; ++i) {
        if (i != 0) {
            centred(cr, px(i), oy + 14, std::to_string(i));
            text_at(cr, ox - 16, py(i) + 4, std::to_string(i));
        }
    }
    // Samples every 0.02. A point outside -3..6 ends the current stretch, and the next point in
    // range starts a new sub-path, so off-range parts are left as gaps. All stretches are stroked
    // together.
    auto plot = [&](const std::function<double(double)>& fn, double from, double to) {
        bool first = true;
        for (double x = from; x <= to; x += 0.02) {
            const double y = fn(x);
            if (y < -3 || y > 6) {
                first = true;
                continue;
            }
            first ? cairo_move_to(cr, px(x), py(y)) : cairo_line_to(cr, px(x), py(y));
            first = false;
        }
        cairo_stroke(cr);
    };
    cairo_set_line_width(cr, 2.5);
    cairo_set_source_rgb(cr, 0.15, 0.35, 0.80);
    // 2^2.6 is just above 6, so the last few samples fall outside the grid and are dropped.
    plot([](double x) { return std::pow(2.0, x); }, -3, 2.6);
    cairo_set_source_rgb(cr, 0.80, 0.25, 0.20);
    // Starts at 0.13, where log2 is about -2.94, just inside the bottom edge; near 0 the curve
    // leaves the grid.
    plot([](double x) { return std::log2(x); }, 0.13, 6);
    const double dashes[] = {6, 4};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    plot([](double x) { return x; }, -3, 6);
    cairo_set_dash(cr, nullptr, 0, 0);
    // Three pairs of points that mirror each other across y = x.
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 4}, {4, 2}}) {
        cairo_arc(cr, px(x), py(y), 3.5, 0, 2 * M_PI);
        colour(cr, kInk);
        cairo_fill(cr);
    }
    font(cr, 13, true);
    cairo_set_source_rgb(cr, 0.15, 0.35, 0.80);
    // The superscript and subscript characters go through check_glyphs like all other text.
    text_at(cr, px(0.4), py(4.6), "y = 2ˣ");
    cairo_set_source_rgb(cr, 0.80, 0.25, 0.20);
    text_at(cr, px(4.4), py(2.6), "y = log₂ x");
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    text_at(cr, px(5.0), py(5.5), "y = x");
    font(cr, 11);
    colour(cr, kMuted);
    centred(cr, kWidth / 2, 660, "Each curve is the reflection of the other in the line y = x:");
    centred(cr, kWidth / 2, 676,
            "(0, 1) on y = 2ˣ matches (1, 0) on y = log₂ x, and (2, 4) matches (4, 2).");
}

// A caption and a function that paints the diagram in page points.
struct Diagram {
    const char* title;
    void (*draw)(cairo_t*);
};

// Built on first use. Its keys are the names that "diagram" entries use and that
// is_library_diagram checks.
const std::map<std::string, Diagram>& diagrams() {
    static const std::map<std::string, Diagram> list = {
        {"plant-cell", {"A plant cell under the light microscope (simplified)", plant_cell}},
        {"converging-lens",
         {"Ray diagram: object beyond 2F of a converging lens", converging_lens}},
        {"exponential-log", {"The graphs of y = 2ˣ and y = log₂ x", exponential_log}},
    };
    return list;
}

// These let unique_ptr release cairo objects on scope exit, including when a throw leaves early.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

void diagram_page(cairo_t* cr, const Diagram& diagram, int page, int pages) {
    // 892 by 1263 pixels; the cast truncates 892.5.
    const int w = static_cast<int>(kWidth * kRaster), h = static_cast<int>(kHeight * kRaster);
    // RGB24 has no alpha; the white paint below makes the page opaque.
    Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    Context ic(cairo_create(image.get()));
    cairo_t* c = ic.get();
    // Scaling by kRaster lets the diagram code draw in page points.
    cairo_scale(c, kRaster, kRaster);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);
    // Everything on the page, caption and page number too, is pixels.
    font(c, 14, true);
    colour(c, kHeading);
    centred(c, kWidth / 2, 110, diagram.title);
    diagram.draw(c);
    footer(c, page, pages);
    // Flushes pending drawing to the pixels before the image is used as a source.
    cairo_surface_flush(image.get());
    cairo_save(cr);
    // Scaling by 1/kRaster fits the image to the page. save and restore keep that scale from
    // reaching later pages.
    cairo_scale(cr, 1 / kRaster, 1 / kRaster);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Cairo's write callback appends each chunk to the std::string passed as its closure. It always
// reports success, so writing never fails here.
cairo_status_t append(void* out, const unsigned char* data, unsigned int size) {
    static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), size);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool is_library_diagram(const std::string& name) {
    return diagrams().count(name) > 0;
}

std::string draw_library_pdf(const LibraryDocument& d, const std::string& category) {
    std::string out;
    // The PDF is written into `out` through append, with the page size in points.
    Surface pdf(cairo_pdf_surface_create_for_stream(append, &out, kWidth, kHeight));
    cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_TITLE, d.title.c_str());
    cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_AUTHOR, "Mentorvale");
    cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATOR,
                                   "Mentorvale stand-in backend");
    // A fixed date, so that the same document always draws the same bytes.
    cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                   "2025-01-01T00:00:00Z");
    {
        // In an inner block, so the context is destroyed before the surface is finished.
        Context cr(cairo_create(pdf.get()));
        const int pages = static_cast<int>(d.pages.size());
        for (int page = 1; page <= pages; ++page) {
            const LibraryPage& p = d.pages[static_cast<std::size_t>(page - 1)];
            const std::string where = d.file + ", page " + std::to_string(page);
            if (!p.diagram.empty()) {
                // at() would throw for an unknown name; load_library has already checked every
                // name with is_library_diagram.
                diagram_page(cr.get(), diagrams().at(p.diagram), page, pages);
            } else {
                text_page(cr.get(), d, category, page, where);
            }
            // Emits the page and starts a new, blank one.
            cairo_show_page(cr.get());
        }
        // Cairo calls do not throw; an error sticks in the context's status, so it is checked once
        // after all pages.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error(d.file + ": " +
                                     cairo_status_to_string(cairo_status(cr.get())));
        }
    }
    // Finishing writes the rest of the PDF through append; until then `out` is incomplete.
    cairo_surface_finish(pdf.get());
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(d.file + ": " +
                                 cairo_status_to_string(cairo_surface_status(pdf.get())));
    }
    return out;
}
