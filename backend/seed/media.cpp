// The bank's pictures, drawn as SVG so that they ship inside the executable.
#include <string>
#include <vector>

#include "seed/bank.hpp"

namespace {

std::string svg(int w, int h, const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(w) + " " +
           std::to_string(h) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) +
           "\" font-family=\"sans-serif\" font-size=\"16\">"
           "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>" +
           body + "</svg>";
}

std::string text(int x, int y, const std::string& t, const std::string& anchor = "middle") {
    return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" text-anchor=\"" +
           anchor + "\" fill=\"#0f172a\">" + t + "</text>";
}

std::string line(int x1, int y1, int x2, int y2, const std::string& extra = "") {
    return "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) + "\" x2=\"" +
           std::to_string(x2) + "\" y2=\"" + std::to_string(y2) +
           "\" stroke=\"#1e3a8a\" stroke-width=\"3\" " + extra + "/>";
}

std::string right_triangle(int a, int b) {
    // Legs drawn to scale inside a 320 x 240 frame; the hypotenuse is the unknown.
    const double scale = 180.0 / std::max(a, b);
    const int x0 = 60;
    const int y0 = 210;
    const int xa = x0 + static_cast<int>(b * scale);
    const int ya = y0 - static_cast<int>(a * scale);
    std::string body = line(x0, y0, xa, y0) + line(x0, y0, x0, ya) + line(x0, ya, xa, y0);
    body += "<polyline points=\"" + std::to_string(x0) + "," + std::to_string(y0 - 14) + " " +
            std::to_string(x0 + 14) + "," + std::to_string(y0 - 14) + " " +
            std::to_string(x0 + 14) + "," + std::to_string(y0) +
            "\" fill=\"none\" stroke=\"#1e3a8a\" stroke-width=\"2\"/>";
    body += text(x0 - 28, (y0 + ya) / 2, std::to_string(a) + " cm");
    body += text((x0 + xa) / 2, y0 + 24, std::to_string(b) + " cm");
    body += text((x0 + xa) / 2 + 18, (y0 + ya) / 2 - 8, "x");
    return svg(320, 240, body);
}

std::string resistor(int x, int y) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y - 10) +
           "\" width=\"60\" height=\"20\" fill=\"#ffffff\" stroke=\"#1e3a8a\" "
           "stroke-width=\"3\"/>";
}

std::string cell(int x, int y) {
    return line(x, y - 18, x, y + 18) + line(x + 10, y - 10, x + 10, y + 10);
}

std::string series_circuit() {
    std::string body = line(40, 60, 100, 60) + resistor(100, 60) + line(160, 60, 220, 60) +
                       resistor(220, 60) + line(280, 60, 340, 60) + line(340, 60, 340, 180) +
                       line(40, 60, 40, 180) + line(40, 180, 185, 180) + cell(185, 180) +
                       line(195, 180, 340, 180);
    body += text(130, 40, "R1") + text(250, 40, "R2") + text(190, 215, "V");
    return svg(380, 240, body);
}

std::string parallel_circuit() {
    std::string body = line(40, 50, 340, 50) + line(40, 50, 40, 200) + line(340, 50, 340, 200);
    body += line(120, 50, 120, 80) + line(260, 50, 260, 80);
    body += line(120, 80, 160, 80) + resistor(160, 80) + line(220, 80, 260, 80);
    body += line(120, 80, 120, 140) + line(260, 80, 260, 140);
    body += line(120, 140, 160, 140) + resistor(160, 140) + line(220, 140, 260, 140);
    body += line(40, 200, 185, 200) + cell(185, 200) + line(195, 200, 340, 200);
    body += text(190, 70, "R1") + text(190, 130, "R2") + text(190, 232, "V");
    return svg(380, 250, body);
}

std::string food_chain() {
    const std::vector<std::string> names = {"Grass", "Grasshopper", "Toad", "Snake", "Hawk"};
    std::string body;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int x = 20 + static_cast<int>(i) * 118;
        body += "<rect x=\"" + std::to_string(x) +
                "\" y=\"40\" width=\"100\" height=\"40\" rx=\"8\" fill=\"#dbeafe\" "
                "stroke=\"#1e3a8a\" stroke-width=\"2\"/>";
        body += text(x + 50, 66, names[i]);
        if (i + 1 < names.size()) {
            body += line(x + 100, 60, x + 118, 60);
            body += "<polygon points=\"" + std::to_string(x + 118) + ",60 " +
                    std::to_string(x + 110) + ",55 " + std::to_string(x + 110) +
                    ",65\" fill=\"#1e3a8a\"/>";
        }
    }
    return svg(620, 120, body);
}

std::string market() {
    std::string body = line(60, 20, 60, 260) + line(60, 260, 380, 260);
    body += line(80, 40, 340, 240, "stroke-dasharray=\"0\"");
    body +=
        "<line x1=\"80\" y1=\"240\" x2=\"340\" y2=\"40\" stroke=\"#b91c1c\" "
        "stroke-width=\"3\"/>";
    body +=
        "<line x1=\"60\" y1=\"140\" x2=\"210\" y2=\"140\" stroke=\"#64748b\" "
        "stroke-dasharray=\"6 4\"/>";
    body +=
        "<line x1=\"210\" y1=\"140\" x2=\"210\" y2=\"260\" stroke=\"#64748b\" "
        "stroke-dasharray=\"6 4\"/>";
    body += text(30, 145, "N40") + text(210, 284, "300 units") + text(350, 250, "D") +
            text(350, 40, "S") + text(24, 30, "Price") + text(390, 284, "Quantity", "end");
    return svg(400, 300, body);
}

}  // namespace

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
    return out;
}
