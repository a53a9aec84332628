#pragma once
// The two files the reader knows by name, both in the current directory,
// and the sections it looks for in the magazine.
#include "files/MagazineText.h"  // kEndMarker, the line that ends every section

namespace kelmar {

// The magazine: every screen the reader shows is a section of it. Only
// ever read.
inline constexpr char kMagazineFileName[] = "kelmar.dat";
// Where one section is copied to be shown; the only file the reader writes.
inline constexpr char kSectionFileName[] = "$$$$$$$$.$$$";
// The sections the reader shows besides the articles of the menu.
inline constexpr char kCoverMarker[] = "=Cover=";
inline constexpr char kBackgroundMarker[] = "=Matrix=";
inline constexpr char kGoodbyeMarker[] = "=Goodbye=";
// The optional section with a magazine's own menu entries.
inline constexpr char kContentsMarker[] = "=Contents=";

}  // namespace kelmar
