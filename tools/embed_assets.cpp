// Turns a built front-end folder into an embedded asset set: every file is compressed with
// brotli into one blob (pulled into the executable with .incbin, which keeps compile times
// short however large the front end grows) and a C++ table of entries sorted by key, so a
// lookup is a binary search over static data.
//
// usage: embed_assets <input dir> <output dir> <symbol> [quality]
// (brotli's quality, 0 to 11; the most unless given: test builds take less, as they are rebuilt
// often and never shipped). Writes <output dir>/<symbol>.bin, <symbol>_blob.S and <symbol>.cpp;
// files whose content did not change are left untouched so the build does not recompile them.

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FileEntry {
    std::string key;  // "/" + path relative to the input folder, with forward slashes
    fs::path source;
    std::string compressed;
    std::size_t raw_size = 0;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string compress(const std::string& raw, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(raw.size()), '\0');
    std::size_t out_size = out.size();
    const bool ok =
        BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                              reinterpret_cast<const std::uint8_t*>(raw.data()), &out_size,
                              reinterpret_cast<std::uint8_t*>(out.data()));
    if (!ok) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(out_size);
    return out;
}

void write_if_changed(const fs::path& path, const std::string& content) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        try {
            if (read_file(path) == content) {
                return;
            }
        } catch (const std::exception&) {
            // unreadable: overwrite below
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Keys go into C++ string literals; escape everything outside plain printable ASCII.
std::string cpp_string_literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::vector<FileEntry> collect(const fs::path& input) {
    std::vector<FileEntry> files;
    for (const auto& item : fs::recursive_directory_iterator(input)) {
        if (!item.is_regular_file()) {
            continue;
        }
        FileEntry entry;
        entry.source = item.path();
        entry.key = "/" + fs::relative(item.path(), input).generic_string();
        files.push_back(std::move(entry));
    }
    std::sort(files.begin(), files.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.key < b.key; });
    return files;
}

void compress_all(std::vector<FileEntry>& files, int quality) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    auto worker = [&] {
        for (std::size_t i = next++; i < files.size() && !failed; i = next++) {
            try {
                const std::string raw = read_file(files[i].source);
                files[i].raw_size = raw.size();
                files[i].compressed = compress(raw, quality);
            } catch (...) {
                if (!failed.exchange(true)) {
                    failure = std::current_exception();
                }
            }
        }
    };
    const unsigned count = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < count; ++i) {
        pool.emplace_back(worker);
    }
    for (auto& t : pool) {
        t.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: embed_assets <input dir> <output dir> <symbol> [quality]\n";
        return 2;
    }
    try {
        const fs::path input = argv[1];
        const fs::path output = argv[2];
        const std::string symbol = argv[3];
        const int quality = argc == 5 ? std::stoi(argv[4]) : BROTLI_MAX_QUALITY;
        if (quality < BROTLI_MIN_QUALITY || quality > BROTLI_MAX_QUALITY) {
            throw std::runtime_error("the quality must be 0 to 11");
        }
        if (!fs::is_directory(input)) {
            throw std::runtime_error("front-end folder " + input.string() +
                                     " does not exist; build the front end first");
        }
        fs::create_directories(output);

        std::vector<FileEntry> files = collect(input);
        if (files.empty()) {
            throw std::runtime_error("front-end folder " + input.string() + " is empty");
        }
        compress_all(files, quality);

        std::string blob;
        std::ostringstream table;
        table << "// Generated by embed_assets from " << input.generic_string()
              << "; do not edit.\n"
              << "#include \"assets.hpp\"\n\n"
              << "extern \"C\" const unsigned char " << symbol << "_blob[];\n\n"
              << "namespace {\n"
              << "constexpr mentorvale::AssetEntry kEntries[] = {\n";
        for (const auto& f : files) {
            table << "    {" << cpp_string_literal(f.key) << ", " << blob.size() << "u, "
                  << f.compressed.size() << "u, " << f.raw_size << "u},\n";
            blob += f.compressed;
        }
        table << "};\n"
              << "}  // namespace\n\n"
              << "namespace mentorvale {\n"
              << "const AssetSet& " << symbol << "() {\n"
              << "    static const AssetSet set{" << symbol << "_blob, kEntries};\n"
              << "    return set;\n"
              << "}\n"
              << "}  // namespace mentorvale\n";

        const fs::path bin = fs::absolute(output / (symbol + ".bin"));
        std::ostringstream assembly;
        assembly << "    .section .rodata\n"
                 << "    .balign 16\n"
                 << "    .global " << symbol << "_blob\n"
                 << "    .type " << symbol << "_blob, @object\n"
                 << symbol << "_blob:\n"
                 << "    .incbin \"" << bin.generic_string() << "\"\n"
                 << "    .byte 0\n"
                 << "    .section .note.GNU-stack,\"\",@progbits\n";

        write_if_changed(bin, blob);
        write_if_changed(output / (symbol + "_blob.S"), assembly.str());
        write_if_changed(output / (symbol + ".cpp"), table.str());
        std::cout << "embed_assets: " << files.size() << " files, " << blob.size()
                  << " compressed bytes\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "embed_assets: " << e.what() << "\n";
        return 1;
    }
}
