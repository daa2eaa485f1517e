// Two images held against each other as the repeater holds them: every byte
// but the firmware, which is the repeater's own and never compared.
#pragma once
#include <vector>

#include "core/image.h"

namespace core {

struct Differences {
    Image before, after;     // what each face reads its words from
    std::vector<int> bytes;  // the numbers of the bytes that differ, in order
    bool alike() const { return bytes.empty(); }
};

Differences differences(const Image& before, const Image& after);

}  // namespace core
