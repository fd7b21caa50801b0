#pragma once
// Detaching a dBase table from its production index by patching its header, so that a table
// whose .mdx is lost or damaged opens again (and its tags can be built anew).
//
// Header bytes involved (public dBase layout):
//   OFFSET SIZE DESCRIPTION
//   0      1    version byte: 4 (and 0x8C) is level 7, anything else levels 3 to 5
//   8      2    header length (little-endian): descriptors end before it
//   28     1    production index flag: 1 = the table has a .mdx
//   levels 3-5: 32-byte field descriptors from offset 32, index flag at byte 31 of each
//   level 7:    48-byte field descriptors from offset 68, index flag at byte 37 of each
//   0x0D at the start of a descriptor slot ends the descriptors.
// The scan never goes past the header length, so a table whose terminator is missing or lies off
// the descriptor grid never has a byte of its records changed.
#include <string>

namespace base {
class File;
class FileSystem;
} // namespace base

namespace maintenance {

enum class HeaderFlag
{
    // Clears byte 28 too, on every level: the table then opens without its index.
    Clear,
    // The record verification's own patch: a level-7 header is left as it is and only the field
    // flags are cleared.
    KeepOnLevel7,
};

// Clears the index flags of the file; false when there is no such file. Writes only the bytes it
// changes, through `fs` (so inside a transaction they are held with the rest of the change).
bool clearIndexFlags(base::FileSystem& fs, const std::string& dbfPath, HeaderFlag header = HeaderFlag::Clear);
// The same through a file already open for writing (the caller holds its lock).
void clearIndexFlags(base::File& file, HeaderFlag header = HeaderFlag::Clear);

} // namespace maintenance
