#pragma once
// The program's reversible scrambling of bytes into lower-case letters with a one-byte check:
// save games, the home score tables in the settings file, and server requests and answers.
// Only key 0 exists; our servers use the same tables.
#include <cstddef>
#include <cstdint>

bool ScrambleText(const char* text, char* out, std::size_t outSize, int key);
bool ScrambleData(const std::uint8_t* data, std::size_t n, char* out, std::size_t outSize, int key);
bool UnscrambleText(const char* letters, char* out, std::size_t outSize, int key);
bool UnscrambleData(const char* letters, std::uint8_t* out, std::size_t outSize, std::size_t* decodedLength, int key);

bool BuildScrambledRequest(const char* text, char* out, std::size_t outSize, int key);
bool UnwrapScrambledText(const char* answer, char* out, std::size_t outSize, int key);

char NibbleToLetter(int value, bool high);
int LetterToNibble(char letter, bool high);
void BytesToLetters(const std::uint8_t* bytes, std::size_t count, char* out);
void LettersToBytes(const char* letters, std::size_t count, std::uint8_t* out);
int FindInTable(const std::uint8_t* table, std::uint8_t value);
