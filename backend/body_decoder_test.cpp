/*
 * Checks BodyDecoder against streams made by zlib's and Brotli's own encoders. Every coding must
 * come back whole when fed one byte at a time, seven at a time or all at once. Streams that are
 * cut short, followed by extra bytes, not compressed, of another coding or of an unknown coding
 * must come back invalid. A stream of a few kilobytes that inflates to 8 MiB of zeros must stop
 * with too_large at no more than the 64 KiB limit. The decode helper reads a body the way a server
 * would: it stops at the first result other than ok and calls finish only when every piece was
 * accepted.
 */
#include "body_decoder.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <vector>

namespace {

constexpr std::size_t kLimit = 64 * 1024;

// zlib's own stream: window bits 15 for the zlib format ("deflate"), 31 for gzip.
std::string zlib_compress(const std::string& text, int window_bits) {
    z_stream z{};
    // Level 9; window bits 31 are 15 plus 16, which adds the gzip wrapper.
    deflateInit2(&z, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer so that one Z_FINISH call completes the stream; the string is
    // then cut to total_out.
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A default of 22 window bits; the limit test passes 24, Brotli's largest.
std::string brotli_compress(const std::string& text, int window_bits = 22) {
    std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
    std::size_t size = out.size();
    BrotliEncoderCompress(9, window_bits, BROTLI_MODE_TEXT, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                          reinterpret_cast<std::uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

// Feeds the stream in pieces of `piece` bytes, as a body arrives.
BodyDecoder::Result decode(const std::string& coding, const std::string& stream, std::string& out,
                           std::size_t piece = 7) {
    auto d = BodyDecoder::make(coding, kLimit);
    // Unknown codings count as invalid, which the "an unknown coding" and "two codings" cases rely
    // on.
    if (!d) {
        return BodyDecoder::Result::invalid;
    }
    // The last piece may be shorter; a piece of stream.size() feeds the whole stream in one call.
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const auto r = d->feed(std::string_view(stream).substr(at, piece), out);
        if (r != BodyDecoder::Result::ok) {
            return r;
        }
    }
    return d->finish();
}

}  // namespace

TEST(BodyDecoder, InflatesEachCodingPieceByPiece) {
    std::string text = R"({"message":")";
    // Each line is 20 to 23 bytes, so 2,000 of them make about 45,000 bytes, between one 16 KiB
    // output buffer and the 64 KiB limit, as the assertions below check.
    for (int i = 0; i < 2000; ++i) {
        text += "line " + std::to_string(i) + " of a report. ";
    }
    text += R"("})";
    ASSERT_GT(text.size(), 16 * 1024u);  // more than one output buffer
    ASSERT_LT(text.size(), kLimit);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"gzip", zlib_compress(text, 31)},
        {"X-Gzip", zlib_compress(text, 31)},
        {"deflate", zlib_compress(text, 15)},
        {"br", brotli_compress(text)},
    };
    for (const auto& [coding, stream] : cases) {
        // Pieces of one byte drive every decoder through its input-needed state again and again.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, stream.size()}) {
            std::string out;
            EXPECT_EQ(decode(coding, stream, out, piece), BodyDecoder::Result::ok) << coding;
            EXPECT_EQ(out, text) << coding << " in pieces of " << piece;
        }
    }
}

TEST(BodyDecoder, RefusesBrokenStreamsAndUnknownCodings) {
    const std::string text = R"({"message":"a short report"})";
    struct Case {
        std::string name, coding, stream;
    };
    const std::string gzip = zlib_compress(text, 31);
    const std::string br = brotli_compress(text);
    // Cut-short streams fail only in finish, while trailing bytes and wrong formats fail in feed.
    const std::vector<Case> cases = {
        {"gzip cut short", "gzip", gzip.substr(0, gzip.size() - 4)},
        {"br cut short", "br", br.substr(0, br.size() / 2)},
        {"gzip with bytes after its end", "gzip", gzip + "junk"},
        {"not compressed at all", "gzip", text},
        {"br read as gzip", "gzip", br},
        {"an unknown coding", "zstd", gzip},
        {"two codings", "gzip, br", gzip},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(decode(c.coding, c.stream, out), BodyDecoder::Result::invalid) << c.name;
    }
}

TEST(BodyDecoder, StopsAtTheLimitWhateverTheWindow) {
    // Far more than the limit, in a few hundred bytes; br with the largest window, whose decoder
    // would otherwise take 16 MiB before it gives any output.
    const std::string zeros(8 * 1024 * 1024, '0');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"gzip", zlib_compress(zeros, 31)},
        {"br", brotli_compress(zeros, 24)},
    };
    for (const auto& [coding, stream] : cases) {
        ASSERT_LT(stream.size(), 16 * 1024u) << coding;
        std::string out;
        // In 512-byte pieces the limit is crossed partway through the stream, so too_large must
        // come from feed itself.
        EXPECT_EQ(decode(coding, stream, out, 512), BodyDecoder::Result::too_large) << coding;
        EXPECT_LE(out.size(), kLimit) << coding;
    }
}
