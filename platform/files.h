// File-system services: the drive root, path translation and directory work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The root of the "current drive": COCKPIT_ROOT when set, else "/".
std::string DriveRoot();

// Turns a path written with "\" separators into a native one. A path that starts
// with a separator is taken from the drive root; any other path is left relative.
std::string NativePath(std::string_view path);

// Joins a directory and a name with one native separator.
std::string JoinPath(std::string_view dir, std::string_view name);

// These four, ReadWholeFile and the sound files find a last path component without
// regard to case when it does not exist as written (ResolvePath below).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
bool MakeDirectories(const std::string& path);
// The working directory; false, with out empty, when it cannot be read (for instance
// after it was removed).
bool CurrentDirectory(std::string& out);
// The same as a value: "" when the working directory cannot be read.
std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// Reads a whole file; false when it cannot be opened or is larger than maxBytes.
bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes = 64u << 20);

// Names of the entries of dir that match a "*" / "?" pattern, compared without
// regard to case; sorted by name. "." and ".." are never listed.
std::vector<std::string> ListDirectory(const std::string& dir, std::string_view pattern);
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Safe rewrites of a user's file. Every call checks each write, the flush to the disk
// and the close; on failure it returns false and puts the cause into reason (for the
// log), and leaves no partial file behind.

// Writes the whole content into a file of its own (made, or emptied first): a named
// temporary such as "ParmOut.txt". On failure the partial file is deleted.
bool WriteWholeFile(const std::string& path, std::string_view content, std::string& reason);

// Replaces the file at path with the content (or makes it): the content goes into a
// temporary file in the same folder, which is then renamed over path, so the file is
// at every moment either the old one or the new one. The old file's permissions are
// kept. On any failure the temporary is deleted and the old file stays as it was.
bool SafeReplaceFile(const std::string& path, std::string_view content, std::string& reason);

// The same as RenameFile (an existing "to" is replaced at once), with the cause.
bool RenameFile(const std::string& from, const std::string& to, std::string& reason);

// Windows file semantics on a file system that tells case apart: when the last
// component of path does not exist as written, the entry of its folder whose name is
// the same without regard to (ASCII) case takes its place; of several such entries
// the first in byte order. Otherwise, or when the folder cannot be read, path comes
// back unchanged. Only the last component is looked at; the folders before it must be
// written as they are. The file functions here call it only after the exact name
// failed, so a name that exists costs nothing more.
std::string ResolvePath(const std::string& path);

}  // namespace plat
