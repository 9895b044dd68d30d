#pragma once

namespace neska::bench {

// Opens the folder and stores count items in it unless it holds that many already: codes not in
// storage order, families of 2,000 (50 family codes), a second analytic code shared by a third of
// them, one in five "blue", each named "Shirt <colour> <i>" and "Chemise <i>". With
// someHiddenAndDeleted, every 97th item is hidden and every 101st deleted.
void fillItems(const char* folder, int count, bool someHiddenAndDeleted);

}  // namespace neska::bench
