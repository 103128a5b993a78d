// Inflates a compressed request body (Content-Encoding gzip, deflate or br) piece by piece as it
// arrives, never to more than the body limit and never with more memory than that limit needs:
// a few bytes that claim to inflate to gigabytes are refused when the limit is passed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class BodyDecoder {
  public:
    enum class Result { ok, too_large, invalid };

    // A decoder for the coding (compared without regard to case), or none for one it does not
    // know. "identity" is not a coding here: the caller reads such a body as it is.
    static std::unique_ptr<BodyDecoder> make(std::string_view coding, std::size_t limit);

    virtual ~BodyDecoder() = default;
    // Inflates `in` and appends the result to `out`.
    virtual Result feed(std::string_view in, std::string& out) = 0;
    // After the last piece: whether the compressed stream was complete.
    virtual Result finish() = 0;
};
