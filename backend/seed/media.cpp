// The bank's pictures and the Home banners' pictures, drawn as SVG so that they ship inside the
// executable.
#include <string>
#include <vector>

#include "seed/bank.hpp"

namespace {

// Wraps a drawing in a root element whose viewBox and width/height are both w by h, so one drawing
// unit is one pixel. It paints a full white rectangle first so every shape in body draws over it,
// and it inserts body as is.
std::string svg(int w, int h, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(w) + " " +
           std::to_string(h) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) +
           "\" font-family=\"sans-serif\" font-size=\"16\">"
           "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>" +
           body + "</svg>";
}

// The default "middle" anchor makes x the centre of the label rather than its left edge. The
// string t goes into the element without escaping, so any markup characters in it stay markup.
std::string text(int x, int y, const std::string& t, const std::string& anchor = "middle") {
    return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" text-anchor=\"" +
           anchor + "\" fill=\"#0f172a\">" + t + "</text>";
}

// Each line shares one stroke colour and a width of 3. Whatever attributes a caller passes in
// extra are written inside the tag after those.
std::string line(int x1, int y1, int x2, int y2, const std::string& extra = "") {
    return "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) + "\" x2=\"" +
           std::to_string(x2) + "\" y2=\"" + std::to_string(y2) +
           "\" stroke=\"#1e3a8a\" stroke-width=\"3\" " + extra + "/>";
}

// Leg a is drawn vertical and leg b horizontal, with the longer leg scaled to 180 units. For (3,
// 4): scale = 45, xa = 60 + 180 = 240 and ya = 210 − 135 = 75. For (7, 24): scale = 7.5 and 7 ×
// 7.5 = 52.5 truncates to 52, so ya = 158.
std::string right_triangle(int a, int b) {
    // Legs drawn to scale inside a 320 x 240 frame; the hypotenuse is the unknown.
    const double scale = 180.0 / std::max(a, b);
    // The origin (60, 210) is the right-angled corner, near the frame's bottom-left. Both legs
    // grow from it, right and up.
    const int x0 = 60;
    const int y0 = 210;
    const int xa = x0 + static_cast<int>(b * scale);
    const int ya = y0 - static_cast<int>(a * scale);
    // Three segments in order: the horizontal leg b, the vertical leg a, and the hypotenuse
    // joining their far ends.
    std::string body = line(x0, y0, xa, y0) + line(x0, y0, x0, ya) + line(x0, ya, xa, y0);
    // A 14-unit square corner drawn inside the right angle marks it as 90 degrees.
    body += "<polyline points=\"" + std::to_string(x0) + "," + std::to_string(y0 - 14) + " " +
            std::to_string(x0 + 14) + "," + std::to_string(y0 - 14) + " " +
            std::to_string(x0 + 14) + "," + std::to_string(y0) +
            "\" fill=\"none\" stroke=\"#1e3a8a\" stroke-width=\"2\"/>";
    // The a label sits 28 units left of the vertical leg at its midpoint. The b label goes 24
    // units below the horizontal leg, and the x label is pushed right and up from the hypotenuse's
    // midpoint so it clears the line.
    body += text(x0 - 28, (y0 + ya) / 2, std::to_string(a) + " cm");
    body += text((x0 + xa) / 2, y0 + 24, std::to_string(b) + " cm");
    body += text((x0 + xa) / 2 + 18, (y0 + ya) / 2 - 8, "x");
    return svg(320, 240, body);
}

// The resistor box is 60 wide and 20 tall, starting at x and centred on y. Callers end the
// incoming wire at x and start the next wire at x + 60. The white fill keeps the box's inside
// empty.
std::string resistor(int x, int y) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y - 10) +
           "\" width=\"60\" height=\"20\" fill=\"#ffffff\" stroke=\"#1e3a8a\" "
           "stroke-width=\"3\"/>";
}

// A cell is a tall plate (36 high) at x and a short plate (20 high) at x + 10. Callers stop the
// wire at x and resume it at x + 10, leaving the gap between the plates.
std::string cell(int x, int y) {
    return line(x, y - 18, x, y + 18) + line(x + 10, y - 10, x + 10, y + 10);
}

// One loop. The top wire runs from 40 to 340 with R1 at 100–160 and R2 at 220–280, both sides drop
// to y = 180, and the bottom wire holds the cell at 185–195.
std::string series_circuit() {
    std::string body = line(40, 60, 100, 60) + resistor(100, 60) + line(160, 60, 220, 60) +
                       resistor(220, 60) + line(280, 60, 340, 60) + line(340, 60, 340, 180) +
                       line(40, 60, 40, 180) + line(40, 180, 185, 180) + cell(185, 180) +
                       line(195, 180, 340, 180);
    // Labels sit above the resistor centres (100 + 30 and 220 + 30) and below the cell.
    body += text(130, 40, "R1") + text(250, 40, "R2") + text(190, 215, "V");
    return svg(380, 240, body);
}

// The outer rails are at x = 40 and 340. The top wire drops at x = 120 and 260 into two branches,
// at y = 80 and y = 140, each holding one resistor at 160–220.
std::string parallel_circuit() {
    std::string body = line(40, 50, 340, 50) + line(40, 50, 40, 200) + line(340, 50, 340, 200);
    body += line(120, 50, 120, 80) + line(260, 50, 260, 80);
    body += line(120, 80, 160, 80) + resistor(160, 80) + line(220, 80, 260, 80);
    // These verticals join the upper branch to the lower one at both ends, so both resistors hang
    // between the same two nodes.
    body += line(120, 80, 120, 140) + line(260, 80, 260, 140);
    body += line(120, 140, 160, 140) + resistor(160, 140) + line(220, 140, 260, 140);
    body += line(40, 200, 185, 200) + cell(185, 200) + line(195, 200, 340, 200);
    body += text(190, 70, "R1") + text(190, 130, "R2") + text(190, 232, "V");
    return svg(380, 250, body);
}

// Five boxes 100 wide placed every 118 units leave 18-unit gaps for the arrows. The last box ends
// at 20 + 4 × 118 + 100 = 592, inside the 620-wide frame.
std::string food_chain() {
    const std::vector<std::string> names = {"Grass", "Grasshopper", "Toad", "Snake", "Hawk"};
    std::string body;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int x = 20 + static_cast<int>(i) * 118;
        body += "<rect x=\"" + std::to_string(x) +
                "\" y=\"40\" width=\"100\" height=\"40\" rx=\"8\" fill=\"#dbeafe\" "
                "stroke=\"#1e3a8a\" stroke-width=\"2\"/>";
        body += text(x + 50, 66, names[i]);
        // Arrows go only between boxes. The head's tip lands at x + 118, the left edge of the next
        // box, and its base is 8 units back.
        if (i + 1 < names.size()) {
            body += line(x + 100, 60, x + 118, 60);
            body += "<polygon points=\"" + std::to_string(x + 118) + ",60 " +
                    std::to_string(x + 110) + ",55 " + std::to_string(x + 110) +
                    ",65\" fill=\"#1e3a8a\"/>";
        }
    }
    return svg(620, 120, body);
}

// Axes meet at (60, 260). The falling line from (80, 40) to (340, 240) and the rising one from
// (80, 240) to (340, 40) are mirror images, so they cross where x − 80 = 130, at (210, 140).
std::string market() {
    std::string body = line(60, 20, 60, 260) + line(60, 260, 380, 260);
    body += line(80, 40, 340, 240, "stroke-dasharray=\"0\"");
    body +=
        "<line x1=\"80\" y1=\"240\" x2=\"340\" y2=\"40\" stroke=\"#b91c1c\" "
        "stroke-width=\"3\"/>";
    // The dashed guides run from the crossing point (210, 140) to each axis, and the price and
    // quantity labels are placed at those ends.
    body +=
        "<line x1=\"60\" y1=\"140\" x2=\"210\" y2=\"140\" stroke=\"#64748b\" "
        "stroke-dasharray=\"6 4\"/>";
    body +=
        "<line x1=\"210\" y1=\"140\" x2=\"210\" y2=\"260\" stroke=\"#64748b\" "
        "stroke-dasharray=\"6 4\"/>";
    // The "Quantity" label is anchored at its end, so its text finishes at x = 390 inside the
    // 400-wide frame. The other labels are centred on their points.
    body += text(30, 145, "N40") + text(210, 284, "300 units") + text(350, 250, "D") +
            text(350, 40, "S") + text(24, 30, "Price") + text(390, 284, "Quantity", "end");
    return svg(400, 300, body);
}

// A 960 x 400 banner on a diagonal blue gradient, with soft rings behind the drawing. The app
// lays the banner's caption over the left of the picture, so the drawings keep to the right.
std::string banner(const std::string& from, const std::string& to, const std::string& body) {
    // The "sky" gradient runs corner to corner, top-left to bottom-right, from the colour in from
    // to the one in to. The "glow" gradient fades white to clear from top to bottom. Two of the
    // three decorative circles are centred on or beyond the canvas edge, so the viewBox clips
    // them. body comes last so the drawing paints over all of this.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 960 400\" width=\"960\" "
           "height=\"400\"><defs>"
           "<linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
           "<stop offset=\"0\" stop-color=\"" +
           from + "\"/><stop offset=\"1\" stop-color=\"" + to +
           "\"/></linearGradient>"
           "<linearGradient id=\"glow\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
           "<stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.22\"/>"
           "<stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0\"/></linearGradient>"
           "</defs><rect width=\"960\" height=\"400\" fill=\"url(#sky)\"/>"
           "<circle cx=\"820\" cy=\"60\" r=\"230\" fill=\"url(#glow)\"/>"
           "<circle cx=\"120\" cy=\"400\" r=\"170\" fill=\"#ffffff\" fill-opacity=\"0.05\"/>"
           "<circle cx=\"430\" cy=\"-40\" r=\"120\" fill=\"none\" stroke=\"#ffffff\" "
           "stroke-opacity=\"0.08\" stroke-width=\"24\"/>" +
           body + "</svg>";
}

// Only rx is written; SVG uses it for ry as well when ry is absent, so r rounds all four corners
// alike. extra is added inside the tag.
std::string rect(int x, int y, int w, int h, int r, const std::string& fill,
                 const std::string& extra = "") {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" rx=\"" + std::to_string(r) +
           "\" fill=\"" + fill + "\" " + extra + "/>";
}

// Like rect, any extra attributes such as stroke or opacity go inside the tag after the fill.
std::string circle(int cx, int cy, int r, const std::string& fill, const std::string& extra = "") {
    return "<circle cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\" r=\"" +
           std::to_string(r) + "\" fill=\"" + fill + "\" " + extra + "/>";
}

// A computer-based test on a screen, one option chosen, with a stopwatch running beside it.
std::string mock_exam_banner() {
    // Shapes are appended in paint order, and each later one covers what it overlaps. The stand's
    // base, then its neck, then the bezel (480–840 by 70–300) stack so the bezel hides the neck's
    // top.
    std::string body;
    // The screen on its stand.
    body += rect(600, 318, 120, 14, 7, "#1e3a8a", "fill-opacity=\"0.55\"");
    body += rect(646, 292, 28, 30, 4, "#1e3a8a", "fill-opacity=\"0.55\"");
    body += rect(480, 70, 360, 230, 18, "#0f2a6b", "fill-opacity=\"0.55\"");
    // The screen face is inset 14 units inside the bezel on every side.
    body += rect(494, 84, 332, 202, 10, "#eff6ff");
    // The title bar is a rounded 30-unit strip. The square strip at y 100–114 then covers its
    // rounded lower corners, so the bar meets the face with a straight edge.
    body += rect(494, 84, 332, 30, 10, "#dbeafe");
    body += rect(494, 100, 332, 14, 0, "#dbeafe");
    body += circle(512, 99, 5, "#93c5fd") + circle(528, 99, 5, "#93c5fd");
    body += rect(726, 93, 84, 12, 6, "#bfdbfe");
    // The question, then four options; the second is chosen.
    body += rect(516, 128, 250, 12, 6, "#93c5fd") + rect(516, 148, 190, 12, 6, "#bfdbfe");
    // Option rows sit 26 apart, at y = 176, 202, 228 and 254, and the row with i == 1 is drawn as
    // chosen.
    for (int i = 0; i < 4; ++i) {
        const int y = 176 + i * 26;
        const bool chosen = i == 1;
        body += rect(512, y - 10, 296, 22, 11, chosen ? "#dbeafe" : "#ffffff");
        body += circle(526, y + 1, 6, chosen ? "#2563eb" : "#ffffff",
                       "stroke=\"#60a5fa\" stroke-width=\"2\"");
        // The chosen row's bar is a fixed 150 wide. The others grow with i as 120 + 18i: 120, 156
        // and 174.
        body +=
            rect(542, y - 4, chosen ? 150 : 120 + i * 18, 10, 5, chosen ? "#60a5fa" : "#cbd5e1");
    }
    // The stopwatch, a quarter of its dial gone.
    body += rect(832, 40, 24, 16, 4, "#bfdbfe");
    // The dial is centred at (844, 112) with radius 62 and an 8-wide white ring. The small pin
    // drawn before it at y 40–56 is partly covered, so only its top shows above the dial.
    body += circle(844, 112, 62, "#1d4ed8", "stroke=\"#ffffff\" stroke-width=\"8\"");
    body += circle(844, 112, 48, "#ffffff", "fill-opacity=\"0.12\"");
    // The wedge runs from the centre up to 12 o'clock (844, 64), then clockwise along the
    // radius-48 arc to 3 o'clock (892, 112). That is one quarter of the inner face.
    body +=
        "<path d=\"M844 112 L844 64 A48 48 0 0 1 892 112 Z\" fill=\"#93c5fd\" "
        "fill-opacity=\"0.9\"/>";
    body +=
        "<line x1=\"844\" y1=\"112\" x2=\"874\" y2=\"90\" stroke=\"#ffffff\" "
        "stroke-width=\"6\" stroke-linecap=\"round\"/>";
    body += circle(844, 112, 7, "#ffffff");
    // Sparks of hurry behind the watch.
    body += rect(900, 170, 36, 8, 4, "#ffffff", "fill-opacity=\"0.5\"");
    body += rect(912, 188, 24, 8, 4, "#ffffff", "fill-opacity=\"0.3\"");
    // Both banners pass only their two gradient colours and their drawing; the background and
    // rings come from banner.
    return banner("#1e3a8a", "#2563eb", body);
}

// Subjects as bars, weakest first and marked, with a line of recent scores climbing above them.
std::string progress_banner() {
    std::string body;
    // A near-opaque white card, 500–880 by 60–340, holds the chart. The two pale bars at its top
    // stand in for a heading.
    body += rect(500, 60, 380, 280, 22, "#ffffff", "fill-opacity=\"0.96\"");
    body += rect(528, 86, 120, 12, 6, "#bfdbfe") + rect(528, 106, 80, 10, 5, "#dbeafe");
    // A baseline and five bars, weakest (amber) to strongest.
    const int heights[] = {48, 86, 118, 150, 184};
    const char* fills[] = {"#f59e0b", "#93c5fd", "#60a5fa", "#3b82f6", "#1d4ed8"};
    for (int i = 0; i < 5; ++i) {
        const int x = 548 + i * 64;
        body += rect(x, 310 - heights[i], 40, heights[i], 8, fills[i]);
    }
    // The baseline is drawn after the bars and covers their bottom two units, so they look as if
    // they stand on it.
    body += rect(528, 308, 324, 4, 2, "#cbd5e1");
    // Recent attempts rising, the newest ringed.
    body +=
        "<polyline points=\"568,236 632,212 696,220 760,168 824,132\" fill=\"none\" "
        "stroke=\"#1e3a8a\" stroke-width=\"5\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\"/>";
    // Only the first four points get white rings. The fifth, (824, 132), is drawn next with a
    // green halo instead.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{568, 236}, {632, 212}, {696, 220}, {760, 168}}) {
        body += circle(x, y, 7, "#ffffff", "stroke=\"#1e3a8a\" stroke-width=\"4\"");
    }
    body += circle(824, 132, 16, "#10b981", "fill-opacity=\"0.25\"");
    body += circle(824, 132, 9, "#10b981", "stroke=\"#ffffff\" stroke-width=\"3\"");
    // An arrow up, off the card's corner.
    body += circle(880, 70, 34, "#1e40af", "stroke=\"#ffffff\" stroke-width=\"6\"");
    body +=
        "<path d=\"M880 88 L880 54 M866 68 L880 54 L894 68\" fill=\"none\" "
        "stroke=\"#ffffff\" stroke-width=\"6\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\"/>";
    return banner("#1d4ed8", "#60a5fa", body);
}

}  // namespace

// The five leg pairs match the Pythagoras questions, whose image paths are
// "/media/triangle-a-c.svg". The circuit file names likewise match the paths the physics circuit
// questions use. Renaming any entry here breaks those links.
std::vector<SeedMedia> seed_media() {
    std::vector<SeedMedia> out;
    for (const auto& [a, b] :
         std::vector<std::pair<int, int>>{{3, 4}, {5, 12}, {6, 8}, {8, 15}, {7, 24}}) {
        out.push_back({"triangle-" + std::to_string(a) + "-" + std::to_string(b) + ".svg",
                       "image/svg+xml", right_triangle(a, b)});
    }
    out.push_back({"circuit-series.svg", "image/svg+xml", series_circuit()});
    out.push_back({"circuit-parallel.svg", "image/svg+xml", parallel_circuit()});
    out.push_back({"food-chain.svg", "image/svg+xml", food_chain()});
    out.push_back({"market-equilibrium.svg", "image/svg+xml", market()});
    out.push_back({"banner-mock.svg", "image/svg+xml", mock_exam_banner()});
    out.push_back({"banner-progress.svg", "image/svg+xml", progress_banner()});
    return out;
}

void refresh_seed_media(db::Connection& c) {
    // Writes only what is missing or drawn differently now, so an unchanged start writes nothing.
    auto put = c.prepare(
        "INSERT INTO media (name, content_type, body) VALUES (?, ?, ?) ON CONFLICT(name) DO "
        "UPDATE SET content_type = excluded.content_type, body = excluded.body WHERE "
        "media.body IS NOT excluded.body OR media.content_type IS NOT excluded.content_type");
    // Runs one upsert per picture, keyed on name. Rows in the table whose names are not produced
    // here are left as they are.
    for (const auto& m : seed_media()) {
        // The statement is reset before each bind so the one prepared statement can run again for
        // the next picture.
        put.reset();
        put.bind_all({m.name, m.content_type, m.body}).run();
    }
}
