/*
 * Turns Windows-style stored paths into the platform's form, joins and splits paths on either
 * separator, and finds files whatever their letter case through a FileSystem. The two
 * resolveCaseInsensitive overloads call each other: a folder that is not a directory is resolved
 * first, walking up until one exists, and each name is then matched among its parent's entries on
 * the way back down.
 */
#include "base/path.h"

#include "base/fs.h"

#include <cstdlib>
#include <filesystem>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace base {

namespace {
#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif
bool isSep(char c)
{
    return c == '/' || c == '\\';
}
} // namespace

std::string nativePath(const std::string& path)
{
    std::string out = path;
    for (char& c : out)
        if (isSep(c))
            c = kSep;
    return out;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    std::string f = nativePath(folder);
    std::string n = nativePath(name);
    // Leading separators of the name are dropped so "\consulta\fac.for" lands inside the folder
    // rather than at the root.
    while (!n.empty() && isSep(n.front()))
        n.erase(n.begin());
    if (f.empty())
        return n;
    // Trailing separators go, but one is kept when it is the whole folder, so a root "/" joins as
    // "/name".
    while (f.size() > 1 && isSep(f.back()))
        f.pop_back();
    if (isSep(f.back()))
        return f + n;
    return f + kSep + n;
}

std::string toLowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string toUpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool equalsIgnoreCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

std::string resolveCaseInsensitive(FileSystem& fs, const std::string& folder, const std::string& name)
{
    std::string joined = joinPath(folder, name);
    if (fs.exists(joined))
        return joined;
    // The name may itself hold folders ("consulta\fac.for"); resolve each step.
    std::string dir = parentFolder(joined);
    std::string leaf = fileName(joined);
    // The comparison with joined stops the recursion at a root, whose parent is itself.
    if (!dir.empty() && dir != joined && !fs.isDirectory(dir)) {
        std::string resolvedDir = resolveCaseInsensitive(fs, dir);
        if (resolvedDir != dir)
            dir = resolvedDir;
    }
    for (const std::string& entry : fs.list(dir))
        if (equalsIgnoreCase(entry, leaf))
            return joinPath(dir, entry);
    // With no match the result names a file that may not exist, so callers still have to check it.
    return joinPath(dir, leaf);
}

std::string resolveCaseInsensitive(FileSystem& fs, const std::string& path)
{
    std::string p = nativePath(path);
    if (fs.exists(p))
        return p;
    std::string dir = parentFolder(p);
    // A bare name or a root has nothing further to resolve.
    if (dir.empty() || dir == p)
        return p;
    return resolveCaseInsensitive(fs, dir, fileName(p));
}

std::string fileName(const std::string& path)
{
    auto pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string parentFolder(const std::string& path)
{
    auto pos = path.find_last_of("/\\");
    if (pos == std::string::npos)
        return std::string();
    // A separator at the start leaves the root: "/x" gives "/", while "x" gives an empty folder.
    if (pos == 0)
        return path.substr(0, 1);
    return path.substr(0, pos);
}

std::string currentDirectory()
{
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

std::string homeDirectory()
{
    // HOME is read first on every platform, and an empty value counts as unset.
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
#ifdef _WIN32
    if (const char* h = std::getenv("USERPROFILE"); h && *h)
        return h;
#endif
    return currentDirectory();
}

long processId()
{
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

} // namespace base
