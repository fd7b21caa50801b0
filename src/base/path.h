#pragma once
// Stored settings name files Windows-style ("C:\kaldex\Gener1.cnf", "\consulta\fac.for"); these
// helpers turn them into paths of the platform and find files whatever their letter case.
#include <string>

namespace base {

class FileSystem;

// Replaces '\' by the platform's separator (kept on Windows).
std::string nativePath(const std::string& path);
// Joins a folder and a name that may start with a separator of either kind.
std::string joinPath(const std::string& folder, const std::string& name);
// The existing entry of the folder whose name matches case-insensitively, joined to the folder;
// the joined name as given when nothing matches.
std::string resolveCaseInsensitive(FileSystem& fs, const std::string& folder, const std::string& name);
// Same for a whole path: resolves its last component.
std::string resolveCaseInsensitive(FileSystem& fs, const std::string& path);
std::string fileName(const std::string& path);
std::string parentFolder(const std::string& path);
std::string currentDirectory();
std::string homeDirectory();
// This process's number, to name files no other process writes at the same time.
long processId();

// ASCII case folding; code-page letters are left alone (file and field names are ASCII).
std::string toLowerAscii(std::string s);
std::string toUpperAscii(std::string s);
bool equalsIgnoreCase(const std::string& a, const std::string& b);

} // namespace base
