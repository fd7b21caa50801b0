#pragma once
#include <stdexcept>
#include <string>

namespace base {

// An input/output failure of the program's own files. The message is the platform's text
// for the failure, prefixed by the file concerned, and is what the person reads.
class IoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace base
