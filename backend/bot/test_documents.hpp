// Small documents for the tests of reading notes: PDFs of text lines (or none) and a PNG photo of
// a page, drawn with cairo; and a PDF written by hand whose page inflates far beyond its file.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace test_documents {

inline cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Breaks text into lines of at most `width` characters at blanks; a line break in the text ends
// a line (two leave an empty one between).
inline std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line, word;
    auto flush_word = [&] {
        if (word.empty()) {
            return;
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (const char c : text) {
        if (c == ' ' || c == '\n') {
            flush_word();
        } else {
            word += c;
        }
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    flush_word();
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

inline void draw_lines(cairo_t* cr, const std::vector<std::string>& lines, double size, double left,
                       double top) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    double y = top;
    for (const auto& l : lines) {
        cairo_move_to(cr, left, y);
        cairo_show_text(cr, l.c_str());
        y += size * 1.5;
    }
}

// An A4 PDF with one page per text (an empty text makes a page with only a drawn box).
inline std::string pdf(const std::vector<std::string>& pages, const std::string& title = "") {
    std::string out;
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(append, &out, 595, 842);
    if (!title.empty()) {
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, title.c_str());
    }
    cairo_t* cr = cairo_create(s);
    for (const auto& text : pages) {
        if (text.empty()) {
            cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
            cairo_rectangle(cr, 100, 100, 300, 300);
            cairo_fill(cr);
        } else {
            draw_lines(cr, wrapped(text, 80), 10, 50, 60);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    return out;
}

// A PNG of black text on white, large and clear, as a photo of a page at its best.
inline std::string png(const std::string& text) {
    const auto lines = wrapped(text, 48);
    const int height = 80 + static_cast<int>(lines.size()) * 54;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1400, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    draw_lines(cr, lines, 36, 40, 70);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(s, append, &out);
    cairo_surface_destroy(s);
    return out;
}

// A PDF of these objects (numbered from 1, the first the catalog), with its cross-reference table.
inline std::string raw_pdf(const std::vector<std::string>& objects) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t at : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// A one-page PDF whose content stream (FlateDecode) inflates to about `inflated` bytes: one letter
// shown again and again at the same place, which costs a text extractor far more memory than the
// stream's own size while the file stays hundreds of times smaller. Built a piece at a time, so
// the test holds only the compressed stream.
inline std::string inflating_pdf(std::size_t inflated) {
    std::string piece;
    while (piece.size() < 65536) {
        piece += "(x) Tj 0 0 Td ";
    }
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string stream;
    const auto feed = [&](const std::string& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        unsigned char out[16384];
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            stream.append(reinterpret_cast<const char*>(out), sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed("BT /F1 12 Tf 72 700 Td ", Z_NO_FLUSH);
    for (std::size_t done = 0; done < inflated; done += piece.size()) {
        feed(piece, Z_NO_FLUSH);
    }
    feed(" ET", Z_FINISH);
    deflateEnd(&z);
    return raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << "
                    "/F1 4 0 R >> >> /Contents 5 0 R >>",
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                    "<< /Length " + std::to_string(stream.size()) +
                        " /Filter /FlateDecode >>\nstream\n" + stream + "\nendstream"});
}

}  // namespace test_documents
