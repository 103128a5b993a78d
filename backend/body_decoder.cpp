/*
 * Implements BodyDecoder for gzip and deflate with zlib, and for br with Brotli. Each decoder
 * passes its input through a 16 KiB stack buffer and appends to out only while the total stays
 * within the limit. feed may be called once per arriving piece; finish then says whether the
 * stream reached its end. Input that comes after the end of the stream is refused. The Brotli
 * decoder also routes its allocations through allocate and release, which hold its memory to the
 * limit plus a fixed allowance. make chooses a decoder from the trimmed, lower-cased coding name.
 */
#include "body_decoder.hpp"

#include <brotli/decode.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "json_body.hpp"

namespace {

constexpr std::size_t kChunk = 16 * 1024;
// Room for a decoder's own tables beside its window.
constexpr std::size_t kStateAllowance = 1024 * 1024;

// gzip (with its header) and deflate (the zlib format): windows of at most 32 KiB.
class ZlibDecoder : public BodyDecoder {
  public:
    // If inflateInit2 fails, ok_ stays false: every feed answers invalid and the destructor skips
    // inflateEnd.
    explicit ZlibDecoder(std::size_t limit) : limit_(limit) {
        // 15 + 32: a window of up to 32 KiB, the zlib or gzip header recognised by itself.
        ok_ = inflateInit2(&z_, 15 + 32) == Z_OK;
    }
    ~ZlibDecoder() override {
        if (ok_) {
            inflateEnd(&z_);
        }
    }

    Result feed(std::string_view in, std::string& out) override {
        if (!ok_ || (ended_ && !in.empty())) {
            return Result::invalid;
        }
        // zlib's next_in is not const, hence the cast; inflate only reads from it.
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z_.avail_in = static_cast<uInt>(in.size());
        for (;;) {
            unsigned char buf[kChunk];
            z_.next_out = buf;
            z_.avail_out = sizeof buf;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            const std::size_t produced = sizeof buf - z_.avail_out;
            // Checked before appending, so out never grows past limit_. For example, with a limit
            // of 65,536, out at 60,000 and 8,000 bytes produced, 8,000 > 5,536 gives too_large and
            // out stays at 60,000.
            if (produced > limit_ - out.size()) {
                return Result::too_large;
            }
            out.append(reinterpret_cast<char*>(buf), produced);
            if (rc == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            // No progress is possible until more input comes, which is normal at the end of a
            // piece and not an error.
            if (rc == Z_BUF_ERROR) {
                break;  // nothing more to do without more input
            }
            if (rc != Z_OK) {
                return Result::invalid;
            }
            // All of this piece is used up and the buffer was not filled, so inflate has nothing
            // more to give.
            if (z_.avail_in == 0 && z_.avail_out > 0) {
                break;
            }
        }
        // Bytes left after the stream's end in the same piece are refused, for example a gzip
        // stream followed by "junk".
        return ended_ && z_.avail_in > 0 ? Result::invalid : Result::ok;
    }

    // A stream that never reached its end, such as one cut short, is invalid here even if every
    // feed answered ok.
    Result finish() override { return ended_ ? Result::ok : Result::invalid; }

  private:
    z_stream z_{};
    std::size_t limit_;
    bool ok_ = false;
    bool ended_ = false;
};

// br: its window may be 16 MiB, and the decoder fills its window before it gives any output,
// so its memory is budgeted: a window larger than the body limit needs is refused.
class BrotliDecoder : public BodyDecoder {
  public:
    // The budget is the limit plus 1 MiB; with a 64 KiB limit that is 1,114,112 bytes, so the 16
    // MiB window of a large-window stream cannot be allocated.
    explicit BrotliDecoder(std::size_t limit) : limit_(limit), budget_(limit + kStateAllowance) {
        state_ =
            BrotliDecoderCreateInstance(&BrotliDecoder::allocate, &BrotliDecoder::release, this);
    }
    ~BrotliDecoder() override {
        if (state_) {
            BrotliDecoderDestroyInstance(state_);
        }
    }

    Result feed(std::string_view in, std::string& out) override {
        if (!state_ || (ended_ && !in.empty())) {
            return Result::invalid;
        }
        std::size_t avail_in = in.size();
        const auto* next_in = reinterpret_cast<const std::uint8_t*>(in.data());
        for (;;) {
            std::uint8_t buf[kChunk];
            std::size_t avail_out = sizeof buf;
            std::uint8_t* next_out = buf;
            const auto rc = BrotliDecoderDecompressStream(state_, &avail_in, &next_in, &avail_out,
                                                          &next_out, nullptr);
            const std::size_t produced = sizeof buf - avail_out;
            if (produced > limit_ - out.size()) {
                return Result::too_large;
            }
            out.append(reinterpret_cast<char*>(buf), produced);
            switch (rc) {
                case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                    // The output buffer filled up; loop again with a fresh buffer.
                    continue;
                case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                    // This piece is used up; decoding resumes on the next feed.
                    return Result::ok;
                case BROTLI_DECODER_RESULT_SUCCESS:
                    ended_ = true;
                    return avail_in == 0 ? Result::ok : Result::invalid;
                case BROTLI_DECODER_RESULT_ERROR:
                    // refused_ tells a memory budget refusal, reported as too_large, from a
                    // corrupt stream.
                    return refused_ ? Result::too_large : Result::invalid;
            }
        }
    }

    Result finish() override { return ended_ ? Result::ok : Result::invalid; }

  private:
    // Each block carries its size in front, so that release() can count it back.
    static constexpr std::size_t kHeader = alignof(std::max_align_t);

    static void* allocate(void* opaque, std::size_t size) {
        auto* self = static_cast<BrotliDecoder*>(opaque);
        // Written as a subtraction so that used_ + size cannot wrap; used_ never passes budget_,
        // since only blocks that fit are counted.
        if (size > self->budget_ - self->used_) {
            self->refused_ = true;
            return nullptr;
        }
        // The header is alignof(max_align_t) bytes, so the address handed out keeps malloc's
        // alignment.
        auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
        if (!block) {
            // A failed malloc does not set refused_, so the error that follows is reported as
            // invalid.
            return nullptr;
        }
        std::memcpy(block, &size, sizeof size);
        self->used_ += size;
        return block + kHeader;
    }

    static void release(void* opaque, void* address) {
        if (!address) {
            return;
        }
        auto* self = static_cast<BrotliDecoder*>(opaque);
        auto* block = static_cast<unsigned char*>(address) - kHeader;
        std::size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        // The size stored by allocate is taken back off the running total before the block is
        // freed.
        self->used_ -= size;
        std::free(block);
    }

    BrotliDecoderState* state_ = nullptr;
    std::size_t limit_;
    std::size_t budget_;
    std::size_t used_ = 0;
    bool refused_ = false;
    bool ended_ = false;
};

}  // namespace

// An unknown name, "identity" or a list such as "gzip, br" gives nullptr.
std::unique_ptr<BodyDecoder> BodyDecoder::make(std::string_view coding, std::size_t limit) {
    const std::string name = lower_ascii(trim(coding));
    if (name == "gzip" || name == "x-gzip" || name == "deflate") {
        return std::make_unique<ZlibDecoder>(limit);
    }
    if (name == "br") {
        return std::make_unique<BrotliDecoder>(limit);
    }
    return nullptr;
}
