/*
 * Wraps libsodium in string-returning helpers for the rest of the backend: password hashing and
 * checking at a chosen Argon2 cost, random tokens, ids and codes, plain or keyed BLAKE2b digests,
 * Base64 decoding and a constant-time comparison. The server key is created in its file once, then
 * read back on every call, so a new key and an existing one pass through the same checks.
 * libsodium must be started with init before any of the others run.
 */
#include "crypto.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <stdexcept>

namespace crypto {

namespace {

// The extra byte holds the NUL that sodium_bin2hex writes; pop_back then leaves exactly two digits
// per byte, so 32 bytes give 64 characters.
std::string hex(const unsigned char* data, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

}  // namespace

HashCost interactive_cost() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost test_cost() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

void init() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

std::string hash_password(std::string_view password, HashCost cost) {
    // crypto_pwhash_str writes a NUL-terminated string into this buffer, so the std::string built
    // from data() below stops at that terminator.
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), password.data(), password.size(), cost.ops, cost.mem) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return std::string(out.data());
}

bool verify_password(std::string_view hash, std::string_view password) {
    // A string_view need not end in NUL, and the verify call reads a C string, so the hash is
    // copied first.
    const std::string stored(hash);
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::string random_token() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return hex(bytes.data(), bytes.size());
}

std::string random_id() {
    std::array<unsigned char, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return hex(bytes.data(), bytes.size());
}

std::string random_code() {
    // randombytes_uniform gives 0 to 999999 without modulo bias, so code.size() is at most 6 and
    // the padding never underflows: 4207 becomes "004207".
    const auto n = randombytes_uniform(1000000);
    std::string code = std::to_string(n);
    return std::string(6 - code.size(), '0') + code;
}

std::string random_letters(std::size_t length) {
    // 24 letters and 8 digits make 32 symbols, so each one is drawn with equal chance.
    static constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out(length, '\0');
    for (char& c : out) {
        c = kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))];
    }
    return out;
}

std::uint64_t random_u64() {
    std::uint64_t v = 0;
    randombytes_buf(&v, sizeof v);
    return v;
}

std::string digest(std::string_view text) {
    std::array<unsigned char, 32> out{};
    // No key is passed, so this is the unkeyed BLAKE2b hash.
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    return hex(out.data(), out.size());
}

std::string keyed_digest(std::string_view key, std::string_view text) {
    // Only the raw 32-byte key that server_key returns passes this check; its 64-digit hex text is
    // refused.
    if (key.size() != crypto_generichash_KEYBYTES) {
        throw std::invalid_argument("the server key must be 32 bytes");
    }
    std::array<unsigned char, 32> out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
    return hex(out.data(), out.size());
}

std::string server_key(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    constexpr std::size_t kBytes = crypto_generichash_KEYBYTES;
    // Created with owner-only rights from the start, never readable by others in between.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::array<unsigned char, kBytes> key{};
        randombytes_buf(key.data(), key.size());
        const std::string text = hex(key.data(), key.size()) + "\n";
        // A short write or a failed fsync counts as failure; the file is then removed, so a later
        // start creates it again.
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(fd) == 0;
        ::close(fd);
        sodium_memzero(key.data(), key.size());
        if (!written) {
            fs::remove(file);
            throw std::runtime_error("cannot write the server key " + file.string());
        }
    } else if (errno != EEXIST) {
        throw std::runtime_error("cannot create the server key " + file.string());
    }
    // Reached both after creating the key and when it already existed.
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    std::string key(kBytes, '\0');
    std::size_t size = 0;
    // The line must hold exactly 64 hex digits that decode to 32 bytes; the raw bytes are
    // returned, not the text.
    if (!in || text.size() != kBytes * 2 ||
        sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), text.data(),
                       text.size(), nullptr, &size, nullptr) != 0 ||
        size != kBytes) {
        throw std::runtime_error("the server key " + file.string() + " is not a 32-byte key");
    }
    // A key left readable by others (copied by hand, say) is closed off again.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    return key;
}

std::optional<std::string> decode_base64(std::string_view text) {
    // Every four Base64 characters give at most three bytes, plus three spare; eight characters
    // get room for nine bytes.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t size = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), " \t\r\n", &size, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

bool equal_constant_time(std::string_view a, std::string_view b) {
    // Strings of different length are rejected at once; only equal-length contents go through the
    // constant-time compare.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace crypto
