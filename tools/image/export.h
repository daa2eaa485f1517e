// The channels of an image as CSV, for a spreadsheet or a fleet list.
#pragma once
#include <string>
#include <string_view>

#include "core/image.h"
#include "tools/image/edition.h"

namespace image_tool {

// A header line ("Channel","Transmit","Receive" and the edition's tone labels),
// then channels 1 to 14 read with the band and first IF of byte 6: number,
// frequencies with 4 decimals (empty when the image has no step) and the tone
// texts. Lines end in CR LF.
std::string channels_csv(const core::Image& img, Edition edition);

}  // namespace image_tool
