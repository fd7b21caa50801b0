#pragma once
#include <stdexcept>
#include <string>

namespace store {

// Every failure of the storage engine. The message is what the person reads (Spanish).
class Error : public std::runtime_error
{
public:
    enum class Kind
    {
        MissingFile,
        MissingIndex,
        Locked,
        KeyViolation,
        UnknownField,
        Damaged,
        InvalidOperation,
        Io,
    };
    Error(Kind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace store
