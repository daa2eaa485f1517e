// Two images compared as the program shows them, in words.
#pragma once
#include <string>
#include <vector>

#include "core/image.h"
#include "tools/image/edition.h"

namespace image_tool {

// One line per setting that reads differently, "channel 3 transmit: 155.0000
// -> 156.0000", each image read with the band and first IF of its own byte 6.
// A differing byte that no such line covers (a masked tone code, a byte the
// program carries but never reads) follows as "byte 24: 0 -> 5", so the list
// is empty only when the images are equal.
std::vector<std::string> image_differences(const core::Image& before, const core::Image& after, Edition edition);

}  // namespace image_tool
