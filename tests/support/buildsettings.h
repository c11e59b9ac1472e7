// The settings of the build as the top-level CMakeLists.txt gives them by
// default, written out here rather than taken from the program, so that an
// empty or wrong setting fails the tests. A build configured with other
// settings fails the tests that show them.
#pragma once

inline constexpr char DefaultApplicationTitle[] = "MetaTagGen";
inline constexpr char DefaultMakerName[] = "Example Web";
inline constexpr char DefaultMakerStreet[] = "100 Example Street";
inline constexpr char DefaultMakerTown[] = "Exampleton, EX 00000";
inline constexpr char DefaultMakerPhone[] = "(555) 555-0100";
inline constexpr char DefaultMakerEmail[] = "support@example.com";
inline constexpr char DefaultLegalWarning[] =
    "Warning: This computer program is protected by copyright law and international treaties. Unauthorized copying "
    "or distribution may result in civil and criminal penalties.";
