#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mentorvale {

// One file of the built front end, brotli-compressed inside the set's blob.
struct AssetEntry {
    std::string_view key;  // absolute path with a leading "/", e.g. "/index.html"
    std::uint32_t offset;
    std::uint32_t size;      // compressed bytes
    std::uint32_t raw_size;  // bytes after decompression
};

// A read-only set fixed when the host is built; entries are sorted by key (byte order).
struct AssetSet {
    const unsigned char* blob;
    std::span<const AssetEntry> entries;
};

// Exact key lookup: a binary search over static data, no allocation.
const AssetEntry* find_asset(const AssetSet& set, std::string_view key);

// What the page asked for, resolved the way the web view expects: the path is percent-decoded,
// one trailing and the leading "/" dropped (empty means "index.html"), then tried as itself,
// with ".html", with "/index.html", and last "index.html". Allocates nothing; null only when the
// set has no "/index.html" either.
const AssetEntry* resolve_asset(const AssetSet& set, std::string_view request_path);

// Decompressed bytes of an entry; nullopt when the stored data is damaged.
std::optional<std::string> read_asset(const AssetSet& set, const AssetEntry& entry);

// A content type that suits the file, from its extension.
std::string_view content_type_for(std::string_view key);

// The embedded front end of this executable (generated at build time).
const AssetSet& embedded_assets();

}  // namespace mentorvale
