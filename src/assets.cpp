/*
 * Serves the embedded front end from a sorted, brotli-compressed set. find_asset binary-searches
 * the keys. resolve_asset maps a request path to an entry in fixed stack buffers, with fallbacks
 * that end at "/index.html". read_asset inflates one entry from the shared blob, and
 * content_type_for picks a type from the extension.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace mentorvale {

namespace {

constexpr std::size_t kMaxPath = 1024;

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A key built in a stack buffer so that resolving never allocates.
class KeyBuffer {
  public:
    // Joins up to three pieces into the buffer. When they would not fit, it returns false and
    // leaves the previous key untouched.
    bool assign(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        if (a.size() + b.size() + c.size() > data_.size()) {
            return false;
        }
        char* end = std::copy(a.begin(), a.end(), data_.data());
        end = std::copy(b.begin(), b.end(), end);
        end = std::copy(c.begin(), c.end(), end);
        size_ = static_cast<std::size_t>(end - data_.data());
        return true;
    }
    std::string_view view() const { return {data_.data(), size_}; }

  private:
    // The sixteen bytes beyond kMaxPath hold "/" and a suffix: 1 + 1024 + 11 for "/index.html" is
    // 1036, so every key resolve_asset builds fits.
    std::array<char, kMaxPath + 16> data_{};
    std::size_t size_ = 0;
};

}  // namespace

const AssetEntry* find_asset(const AssetSet& set, std::string_view key) {
    // lower_bound needs set.entries sorted in the order std::string_view compares. An empty set
    // yields end, so the result is null.
    const auto it =
        std::lower_bound(set.entries.begin(), set.entries.end(), key,
                         [](const AssetEntry& entry, std::string_view k) { return entry.key < k; });
    if (it == set.entries.end() || it->key != key) {
        return nullptr;
    }
    return &*it;
}

const AssetEntry* resolve_asset(const AssetSet& set, std::string_view request_path) {
    // Percent-decode; a malformed escape is kept as written.
    std::array<char, kMaxPath> decoded{};
    std::size_t n = 0;
    bool too_long = false;
    for (std::size_t i = 0; i < request_path.size(); ++i) {
        char c = request_path[i];
        // An escape needs two characters after the '%'. One cut short at the end, or one with a
        // non-hex digit, stays as plain text, as in "/%zz%4".
        if (c == '%' && i + 2 < request_path.size()) {
            const int hi = hex_value(request_path[i + 1]);
            const int lo = hex_value(request_path[i + 2]);
            if (hi >= 0 && lo >= 0) {
                c = static_cast<char>(hi * 16 + lo);
                i += 2;
            }
        }
        // The check comes before the store, so a path of exactly 1024 decoded bytes still fits.
        if (n == decoded.size()) {
            too_long = true;
            break;
        }
        decoded[n++] = c;
    }

    const AssetEntry* fallback = find_asset(set, "/index.html");
    if (too_long) {
        return fallback;
    }
    std::string_view path(decoded.data(), n);
    // Only one slash comes off each end: "//" becomes empty and answers the page.
    if (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    if (path.empty()) {
        return fallback;
    }

    KeyBuffer key;
    // Tried in this order: "/about" itself, then "/about.html", then "/about/index.html".
    for (std::string_view suffix :
         {std::string_view{}, std::string_view{".html"}, std::string_view{"/index.html"}}) {
        if (key.assign("/", path, suffix)) {
            if (const AssetEntry* found = find_asset(set, key.view())) {
                return found;
            }
        }
    }
    return fallback;
}

std::optional<std::string> read_asset(const AssetSet& set, const AssetEntry& entry) {
    // The buffer is exactly raw_size long, so data that would inflate to more makes the decoder
    // report a failure rather than write past it.
    std::string out(entry.raw_size, '\0');
    std::size_t out_size = out.size();
    const BrotliDecoderResult result =
        BrotliDecoderDecompress(entry.size, set.blob + entry.offset, &out_size,
                                reinterpret_cast<std::uint8_t*>(out.data()));
    // A short result is refused as well as a failed one, so damaged data never serves a truncated
    // file.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.raw_size) {
        return std::nullopt;
    }
    return out;
}

std::string_view content_type_for(std::string_view key) {
    struct Type {
        std::string_view extension;
        std::string_view mime;
    };
    static constexpr Type kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".htaccess", "text/plain; charset=utf-8"},
        {".ico", "image/vnd.microsoft.icon"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".gif", "image/gif"},
        {".svg", "image/svg+xml"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".wasm", "application/wasm"},
        {".mp3", "audio/mpeg"},
        {".mp4", "video/mp4"},
        {".pdf", "application/pdf"},
    };
    const std::size_t slash = key.rfind('/');
    // Only the last path segment is searched for a dot, so "/assets/v1.2/README" has no extension.
    const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string_view ext = name.substr(dot);
        for (const Type& t : kTypes) {
            if (ext.size() == t.extension.size() &&
                std::equal(ext.begin(), ext.end(), t.extension.begin(), [](char a, char b) {
                    // Only the request side is folded to lowercase, and only ASCII capitals. The
                    // table is lowercase, so ".CSS" matches ".css".
                    return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b;
                })) {
                return t.mime;
            }
        }
    }
    return "application/octet-stream";
}

}  // namespace mentorvale
