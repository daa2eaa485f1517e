// Two images compared as the program shows them, in words.
#pragma once
#include <string>
#include <vector>

#include "core/differences.h"
#include "core/image.h"
#include "tools/image/edition.h"

namespace image_tool {

// One line per setting that reads differently, "channel 3 transmit: 155.0000
// -> 156.0000", each image read with the band and first IF of its own byte 6.
// A differing byte that no such line covers (a masked tone code, a byte the
// program carries but never reads) follows as "byte 24: 0 -> 5", so the list
// is empty only when the images are equal.
std::vector<std::string> image_differences(const core::Image& before, const core::Image& after, Edition edition);

// What the repeater holds against another image, in the same words; the
// firmware is the repeater's own and not compared.
std::vector<std::string> difference_lines(const core::Differences& differences, Edition edition);

}  // namespace image_tool
