#include "app/Codec.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Each alphabet has 16 different letters, but some occur in both, so a letter's place in the pair
// decides its value: 'k' is 3 as a first letter and 12 as a second.
constexpr char kHighAlphabet[] = "mqtkazhwbrpxnfyd";
constexpr char kLowAlphabet[] = "sjecvogluidwknqa";

// Two fixed permutations of 0..255, made by a seeded shuffle so that they need no literal
// tables; the seeds are what makes them ours.
constexpr std::array<std::uint8_t, 256> Permutation(std::uint32_t seed)
{
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i);
    // Swapping entries of 0..255 keeps every value present exactly once, which the reverse lookup
    // in FindInTable relies on. The seed arithmetic is unsigned, so its overflow wraps in a
    // defined way.
    for (int i = 255; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        // Shifted because the low bits of such a generator repeat quickly; the remainder keeps j
        // within 0..i.
        const int j = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(i + 1));
        const std::uint8_t t = table[i];
        table[i] = table[j];
        table[j] = t;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kTableA = Permutation(0x4252414Bu);
constexpr std::array<std::uint8_t, 256> kTableB = Permutation(0x4B454C31u);

// Where each value sits in a table: a save block is hundreds of thousands of bytes, too many
// for a search of the table per byte.
constexpr std::array<std::uint8_t, 256> Inverse(const std::array<std::uint8_t, 256>& table)
{
    std::array<std::uint8_t, 256> inverse{};
    for (int i = 0; i < 256; ++i)
        inverse[table[i]] = static_cast<std::uint8_t>(i);
    return inverse;
}

constexpr std::array<std::uint8_t, 256> kIndexInA = Inverse(kTableA);
constexpr std::array<std::uint8_t, 256> kIndexInB = Inverse(kTableB);

// The nibble of each character in each alphabet, 32 for a character outside it.
constexpr std::array<std::uint8_t, 256> NibbleTable(const char* alphabet)
{
    std::array<std::uint8_t, 256> nibbles{};
    for (auto& n : nibbles)
        n = 32;
    for (int i = 15; i >= 0; --i)
        nibbles[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return nibbles;
}

constexpr char kRequestPrefix[] = "action=decrypt&type=tolenc1&key=%i&data=";

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

bool Scramble(const std::uint8_t* data, std::size_t n, char* out, std::size_t outSize, int key)
{
    if (!data || !out || n == 0 || outSize < 2 * n + 4 || key != 0)
        return false;
    std::vector<std::uint8_t> plain(data, data + n);
    std::uint8_t check = 0;
    for (std::uint8_t b : plain)
        check ^= b;
    plain.push_back(check);
    int p = 0;
    for (std::uint8_t& c : plain) {
        const int d = kIndexInB[c];
        const int v = (255 - d) ^ p;
        c = kIndexInA[static_cast<std::uint8_t>(v)];
        p = 255 - d;
    }
    BytesToLetters(plain.data(), plain.size(), out);
    out[2 * plain.size()] = '\0';
    return true;
}

// Letter pairs left once trailing non-letters (a line break of an answer) are dropped; an odd
// last letter does not count.
std::size_t PairsAfterTrim(const char* letters)
{
    std::size_t length = std::strlen(letters);
    while (length > 0 && !IsLetter(letters[length - 1]))
        --length;
    return length / 2;
}

// Undoes the chain of `pairs` letter pairs into `plain`; false when the check fails.
bool Unscramble(const char* letters, std::size_t pairs, std::vector<std::uint8_t>& plain)
{
    // Needs at least one pair, since the last byte is read as the check; both callers refuse zero
    // pairs beforehand.
    plain.resize(pairs);
    LettersToBytes(letters, 2 * pairs, plain.data());
    int a = 0;
    for (std::uint8_t& s : plain) {
        // XOR with the running value recovers 255 - d. With the encoder's numbers, 0 ^ 250 = 250
        // leads to entry 5, and 250 ^ 2 = 248 to entry 7.
        a ^= kTableA[s];
        s = kTableB[255 - a];
    }
    std::uint8_t check = 0;
    for (std::size_t i = 0; i + 1 < pairs; ++i)
        check ^= plain[i];
    return check == plain[pairs - 1];
}

}  // namespace

char NibbleToLetter(int value, bool high)
{
    if (value < 0 || value > 15)
        return ' ';
    return high ? kHighAlphabet[value] : kLowAlphabet[value];
}

int LetterToNibble(char letter, bool high)
{
    static constexpr std::array<std::uint8_t, 256> kHigh = NibbleTable(kHighAlphabet);
    static constexpr std::array<std::uint8_t, 256> kLow = NibbleTable(kLowAlphabet);
    return (high ? kHigh : kLow)[static_cast<unsigned char>(letter)];
}

void BytesToLetters(const std::uint8_t* bytes, std::size_t count, char* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The high nibble comes first: 0x3C becomes 'k' for 3 and 'k' for 12.
        out[2 * i] = NibbleToLetter(bytes[i] >> 4, true);
        out[2 * i + 1] = NibbleToLetter(bytes[i] & 0x0F, false);
    }
}

void LettersToBytes(const char* letters, std::size_t count, std::uint8_t* out)
{
    // An unknown letter raises no error here: as a first letter its 32 << 4 = 512 drops out in the
    // cast to a byte, as a second it adds 32. Judging the result is left to the check in
    // Unscramble. An odd last letter is skipped.
    for (std::size_t i = 0; i + 1 < count; i += 2)
        out[i / 2] = static_cast<std::uint8_t>((LetterToNibble(letters[i], true) << 4) + LetterToNibble(letters[i + 1], false));
}

int FindInTable(const std::uint8_t* table, std::uint8_t value)
{
    for (int i = 0; i < 256; ++i)
        if (table[i] == value)
            return i;
    // The same answer as a hit at index 0, so the table must contain the value; both permutation
    // tables contain all 256.
    return 0;
}

bool ScrambleText(const char* text, char* out, std::size_t outSize, int key)
{
    if (!text)
        return false;
    return Scramble(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text), out, outSize, key);
}

bool ScrambleData(const std::uint8_t* data, std::size_t n, char* out, std::size_t outSize, int key)
{
    return Scramble(data, n, out, outSize, key);
}

bool UnscrambleText(const char* letters, char* out, std::size_t outSize, int key)
{
    if (!letters || !out || !*letters || key != 0)
        return false;
    // No complete pair means no byte and no check.
    const std::size_t pairs = PairsAfterTrim(letters);
    // Of the decoded bytes the check is dropped and a terminator added, so the text needs exactly
    // `pairs` bytes.
    if (pairs == 0 || outSize < pairs)
        return false;
    // Decoding goes through a separate buffer, so a failed check leaves the caller's output
    // untouched.
    std::vector<std::uint8_t> plain;
    if (!Unscramble(letters, pairs, plain))
        return false;
    std::memcpy(out, plain.data(), pairs - 1);
    out[pairs - 1] = '\0';
    return true;
}

bool UnscrambleData(const char* letters, std::uint8_t* out, std::size_t outSize, std::size_t* decodedLength, int key)
{
    if (!letters || !out || !*letters || key != 0)
        return false;
    const std::size_t pairs = PairsAfterTrim(letters);
    // No terminator is written, hence one byte less than for text. The data may contain zero
    // bytes, so its length has to come from decodedLength.
    if (pairs == 0 || outSize < pairs - 1)
        return false;
    std::vector<std::uint8_t> plain;
    if (!Unscramble(letters, pairs, plain))
        return false;
    std::memcpy(out, plain.data(), pairs - 1);
    if (decodedLength)
        *decodedLength = pairs - 1;
    return true;
}

bool BuildScrambledRequest(const char* text, char* out, std::size_t outSize, int key)
{
    if (!text || !out || outSize == 0)
        return false;
    const int written = std::snprintf(out, outSize, kRequestPrefix, key);
    if (written < 0 || static_cast<std::size_t>(written) >= outSize)
        return false;
    const std::size_t room = outSize - static_cast<std::size_t>(written);
    // With key 0 the prefix takes 39 characters, so a text of 10 needs 39 + 2 * 10 + 4 = 63 bytes
    // in all. On failure the output may already hold the prefix.
    if (room < 2 * std::strlen(text) + 4)
        return false;
    return ScrambleText(text, out + written, room, key);
}

bool UnwrapScrambledText(const char* answer, char* out, std::size_t outSize, int key)
{
    if (!answer || !out || outSize == 0)
        return false;
    const std::size_t length = std::strlen(answer);
    if (length > 15 && strncasecmp(answer, "action=decrypt&", 15) == 0) {
        // The letters contain no '=', so the last one marks where the data starts. It must lie
        // beyond the 15 prefix characters, or it would be the one in "action=".
        const char* lastEquals = std::strrchr(answer, '=');
        if (lastEquals && lastEquals - answer > 14 && UnscrambleText(lastEquals + 1, out, outSize, key))
            return true;
    }
    // An answer that is not scrambled, or does not decode, is handed over as it came, cut to fit.
    // False therefore still leaves readable text in the output once the arguments have passed the
    // first test.
    const std::size_t copied = std::min(length, outSize - 1);
    std::memcpy(out, answer, copied);
    out[copied] = '\0';
    return false;
}
