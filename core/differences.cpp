/*
 * Walks both images in step and collects the map numbers of the bytes that differ.
 */
#include "core/differences.h"

namespace core {

Differences differences(const Image& before, const Image& after) {
    Differences d{before, after, {}};
    for (int n = 1; n <= IMAGE_SIZE; ++n)
        if (n != B_FIRMWARE && before(n) != after(n)) d.bytes.push_back(n);
    return d;
}

}  // namespace core
