/*
 * Treats one opened file as an array of fixed-size records numbered from 0. The record count is
 * derived from the file's length on every call, so read, write and append see the file as it
 * stands. write accepts any index up to that count, which is how append adds a record at the end.
 */
#include "config/recordfile.h"

#include "base/error.h"
#include "base/fs.h"

#include <stdexcept>

namespace config {

RecordFile::RecordFile(base::FileSystem& fs, const std::string& path, std::size_t recordSize, base::OpenMode mode)
    : m_file(fs.open(path, mode)), m_recordSize(recordSize), m_path(path)
{
    // This check runs after the file is opened, since members are initialized first; count divides
    // the file length by this size.
    if (recordSize == 0)
        throw std::invalid_argument("RecordFile: record size 0");
}

RecordFile::~RecordFile() = default;

std::int64_t RecordFile::count()
{
    // Integer division drops a trailing partial record: 200 bytes of 83-byte records give 2.
    return static_cast<std::int64_t>(m_file->size() / m_recordSize);
}

std::uint64_t RecordFile::byteSize()
{
    return m_file->size();
}

std::string RecordFile::read(std::int64_t index)
{
    std::int64_t n = count();
    if (index < 0 || index >= n)
        throw base::IoError(m_path + ": el registro " + std::to_string(index) + " no existe (el archivo tiene " +
                            std::to_string(n) + " registros)");
    std::string record(m_recordSize, '\0');
    std::size_t got = m_file->readAt(static_cast<std::uint64_t>(index) * m_recordSize, record.data(), m_recordSize);
    // The size was checked above; a short read means the file shrank under us.
    if (got != m_recordSize)
        throw base::IoError(m_path + ": lectura incompleta del registro " + std::to_string(index));
    return record;
}

void RecordFile::write(std::int64_t index, const std::string& record)
{
    if (record.size() != m_recordSize)
        throw std::invalid_argument("RecordFile::write: record of " + std::to_string(record.size()) +
                                    " bytes, expected " + std::to_string(m_recordSize));
    std::int64_t n = count();
    // index == n is allowed: with n = 2 and 83-byte records the write lands at byte 166, over any
    // partial tail.
    if (index < 0 || index > n)
        throw base::IoError(m_path + ": no se puede escribir el registro " + std::to_string(index) +
                            " (el archivo tiene " + std::to_string(n) + " registros)");
    m_file->writeAt(static_cast<std::uint64_t>(index) * m_recordSize, record.data(), record.size());
}

void RecordFile::append(const std::string& record)
{
    write(count(), record);
}

} // namespace config
