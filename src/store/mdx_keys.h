#pragma once
// Conversion of .mdx keys between their on-disk form and the sortable bytes the tree compares.
#include <cstdint>
#include <string>

namespace store::mdx {

constexpr int kBcdLength = 12;

// dBase BCD number key (12 bytes). Writes the significant-digit count in byte 1 as CodeBase does;
// readers ignore that count because every producer fills it differently.
void encodeBcd(double value, char* out);
// False when a digit nibble is not 0-9.
bool decodeBcd(const char* in, double& value);

// On-disk key length of a tag of this type ('C' keeps `charLength`).
int diskKeyLength(char type, int charLength);
// Width of the sortable key the tree keeps for a tag of this type and on-disk key length.
int sortableWidth(char type, int diskLength);
// False when the on-disk bytes do not hold a key of that type.
bool diskToSortable(char type, const char* disk, int diskLength, char* out);
void sortableToDisk(char type, const char* sortable, int diskLength, char* out);
bool isKnownKeyType(char type);

} // namespace store::mdx
