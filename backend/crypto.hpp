// Thin layer over libsodium: password hashing, random tokens and codes, one-way token hashes.
#pragma once

#include <cstdint>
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
std::uint64_t random_u64();

// BLAKE2b-256 of the text as hexadecimal: how tokens and codes are stored.
std::string digest(std::string_view text);

bool equal_constant_time(std::string_view a, std::string_view b);

}  // namespace crypto
