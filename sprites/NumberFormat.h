#pragma once
// Decimal formatting shared by the number sprite and the game: plain "%i" and the form with a
// ',' between groups of three digits.

// `out` must hold 16 characters (the longest int with its commas and the terminator).
bool FormatThousands(char* out, int n);
// Characters of |n| as FormatThousands (with commas) or "%i" writes it.
int CountDigits(int n, bool withCommas);
