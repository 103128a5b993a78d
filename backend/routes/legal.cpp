// The terms of use and the privacy policy, as pages a browser shows: the app's links open them
// outside the window. Their text is data: each page's content (backend/seed/terms.html and
// privacy.html) inside the one frame they share (legal-page.html).
#include <string>
#include <string_view>

#include "api.hpp"
#include "routes/routes.hpp"
#include "seed/seed_data.hpp"

namespace {

std::string filled(std::string text, std::string_view mark, std::string_view value) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

Handler page(std::string_view title, std::string_view content) {
    // The seed files are fixed for the program's life: the page is put together once.
    std::string html =
        filled(std::string(required_seed_file("legal-page.html")), "{{title}}", title);
    html = filled(std::move(html), "{{content}}", required_seed_file(std::string(content)));
    return [html = std::move(html)](App&, const Request&) {
        Reply out;
        out.raw = html;
        out.content_type = "text/html; charset=utf-8";
        return out;
    };
}

}  // namespace

void add_legal_routes(Router& r) {
    r.add("GET", "/terms", page("Mentorvale terms of use", "terms.html"));
    r.add("GET", "/privacy", page("Mentorvale privacy policy", "privacy.html"));
}
