// Thin layer over libsodium: password hashing, random tokens and codes, one-way token hashes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// Argon2id cost; production uses libsodium's interactive limits, tests a cheaper pair.
struct HashCost {
    unsigned long long ops;
    std::size_t mem;
};
HashCost interactive_cost();
HashCost test_cost();

// Call once before any other function; throws when libsodium cannot start.
void init();

std::string hash_password(std::string_view password, HashCost cost);
bool verify_password(std::string_view hash, std::string_view password);

// 256 random bits as 64 lower-case hexadecimal digits.
std::string random_token();
// 128 random bits as 32 hexadecimal digits (record ids that must not be guessable).
std::string random_id();
// Six decimal digits, uniformly drawn.
std::string random_code();
// Upper-case letters and digits, uniformly drawn, without the look-alikes 0, O, 1 and I: codes
// that people read and type.
std::string random_letters(std::size_t length);
std::uint64_t random_u64();

// BLAKE2b-256 of the text as hexadecimal: how tokens are stored.
std::string digest(std::string_view text);
// BLAKE2b-256 keyed with a 32-byte secret, as hexadecimal: how one-time codes are stored. A code
// has only a million values, so a plain digest of one is undone in under a second; without the
// key, the stored value tells nothing.
std::string keyed_digest(std::string_view key, std::string_view text);

// Standard Base64 (line breaks and blanks ignored) as bytes; none when it is not Base64.
std::optional<std::string> decode_base64(std::string_view text);

// The server's 32-byte secret kept in `file`, created (owner-only) with a random one when the
// file does not exist yet. Throws when the file cannot be read or written, or does not hold one.
std::string server_key(const std::filesystem::path& file);

bool equal_constant_time(std::string_view a, std::string_view b);

}  // namespace crypto
