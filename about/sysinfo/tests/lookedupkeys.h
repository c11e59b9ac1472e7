// Where the launcher is to look for the system information tool, written
// out here rather than taken from the launcher's own constants, so that a
// wrong key or value name there fails the tests, against Wine's real
// registry too.
#pragma once

inline constexpr char MsinfoPathKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char MsinfoPathValue[] = "PATH";
inline constexpr char MsinfoFolderKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char MsinfoFolderValue[] = "MSINFO";
