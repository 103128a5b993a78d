/*
 * Checks the asset set against a fixture tree on disk. Every file must be present, decompress to
 * its exact bytes and appear once in sorted order. Requests must resolve, fall back and get
 * content types as the table-driven cases list.
 */
#include "assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mentorvale {
const AssetSet& test_assets();
}

namespace mentorvale {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the comparison is byte for byte.
std::string read_disk(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TEST(AssetSet, HoldsEveryFixtureFileSortedAndRoundTrips) {
    const AssetSet& set = test_assets();
    const fs::path root = fs::path(MENTORVALE_TESTDATA) / "assets";
    std::size_t on_disk = 0;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file())
            continue;
        ++on_disk;
        // generic_string writes '/' on every platform, which matches the keys' separator.
        const std::string key = "/" + fs::relative(item.path(), root).generic_string();
        const AssetEntry* entry = find_asset(set, key);
        ASSERT_NE(entry, nullptr) << key;
        const auto content = read_asset(set, *entry);
        ASSERT_TRUE(content.has_value()) << key;
        EXPECT_EQ(*content, read_disk(item.path())) << key;
    }
    // Every disk file was found, so equal counts also mean the set holds no extra entries.
    EXPECT_EQ(set.entries.size(), on_disk);
    for (std::size_t i = 1; i < set.entries.size(); ++i) {
        // Strictly less also rules out duplicate keys.
        EXPECT_LT(set.entries[i - 1].key, set.entries[i].key);
    }
}

// Each case walks resolve_asset's steps: "/about/" loses its slash and gains ".html", "/guide"
// gains "/index.html", and anything unmatched, a wrong case included, answers "/index.html".
TEST(AssetSet, ResolvesRequestsInFallbackOrder) {
    const struct {
        const char* request;
        const char* key;
    } cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/favicon.ico", "/favicon.ico"},
        {"/about", "/about.html"},
        {"/about/", "/about.html"},
        {"/about.html", "/about.html"},
        {"/guide", "/guide/index.html"},
        {"/guide/", "/guide/index.html"},
        {"/a%20b.txt", "/a b.txt"},
        {"/.htaccess", "/.htaccess"},
        {"/assets/js/index-0123456789abcdef0123456789abcdef.js",
         "/assets/js/index-0123456789abcdef0123456789abcdef.js"},
        // a screen's address typed by hand, a stale hash, a wrong case: all answer the page
        {"/Quiz/42", "/index.html"},
        {"/assets/js/index-ffffffffffffffffffffffffffffffff.js", "/index.html"},
        {"/FAVICON.ICO", "/index.html"},
        {"/%zz%4", "/index.html"},
        {"//", "/index.html"},
    };
    for (const auto& c : cases) {
        const AssetEntry* entry = resolve_asset(test_assets(), c.request);
        ASSERT_NE(entry, nullptr) << c.request;
        EXPECT_EQ(entry->key, c.key) << "request " << c.request;
    }
}

TEST(AssetSet, OverlongPathAnswersThePage) {
    // 5001 bytes overflow the 1024-byte decode buffer, which sends the request straight to the
    // page.
    const std::string path = "/" + std::string(5000, 'a');
    const AssetEntry* entry = resolve_asset(test_assets(), path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->key, "/index.html");
}

TEST(AssetSet, WithoutAPageUnknownPathsFindNothing) {
    // With no "/index.html", even the fallback is null, so resolve_asset returns null.
    const AssetSet empty{nullptr, {}};
    EXPECT_EQ(resolve_asset(empty, "/"), nullptr);
    EXPECT_EQ(find_asset(empty, "/index.html"), nullptr);
}

TEST(AssetSet, DamagedDataIsReportedNotServed) {
    static const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37, 0x42};
    // An entry over bytes that are not a valid stream of its raw_size must come back as nullopt.
    static const AssetEntry entries[] = {{"/index.html", 0, sizeof garbage, 100}};
    const AssetSet broken{garbage, entries};
    EXPECT_FALSE(read_asset(broken, entries[0]).has_value());
}

// The cases cover a capitalised extension, a dot inside a directory name and a name with no
// extension at all.
TEST(AssetSet, ContentTypesSuitTheFile) {
    const struct {
        const char* key;
        const char* type;
    } cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/js/index-abc.js", "text/javascript; charset=utf-8"},
        {"/assets/app.CSS", "text/css; charset=utf-8"},
        {"/favicon.ico", "image/vnd.microsoft.icon"},
        {"/metadata.json", "application/json"},
        {"/assets/fonts/DMSans-Bold.ttf", "font/ttf"},
        {"/assets/guess/cars/a-b.webp", "image/webp"},
        {"/assets/hero/panel1.jpg", "image/jpeg"},
        {"/.htaccess", "text/plain; charset=utf-8"},
        {"/assets/v1.2/README", "application/octet-stream"},
        {"/blob", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(content_type_for(c.key), c.type) << c.key;
    }
}

}  // namespace
}  // namespace mentorvale
