// The windows' captions as the program is meant to show them, written out
// here rather than taken from the program, so that a wrong caption in the
// program fails the tests. Plain character arrays: for Qt's strings and the
// standard library's alike.
#pragma once

inline constexpr char GeneratorCaption[] = "#1 QUOBI Meta Tag Generator";
inline constexpr char AboutCaption[] = "About #1 QUOBI Meta Tag Generator";
inline constexpr char ManualCaption[] = "#1 QUOBI Meta Tag Manual";
