// Golden pictures: a picture drawn by a test compared pixel by pixel with the one kept in
// the source tree. COCKPIT_UPDATE_GOLDEN=1 writes the kept picture anew instead (and skips
// the test); a picture that differs is saved beside the build's tests for a look.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/images.h"

namespace testenv {

// `golden` is the kept picture's path; `actual` where a differing picture is saved. A byte
// counts as differing when it is more than `tolerance` away from the kept one.
inline void CheckGolden(const plat::Image& picture, const std::string& golden,
                        const std::string& actual, int tolerance = 0) {
    const char* update = std::getenv("COCKPIT_UPDATE_GOLDEN");
    if (update != nullptr && update[0] == '1') {
        ASSERT_TRUE(plat::SavePng(picture, golden));
        GTEST_SKIP() << "wrote " << golden;
    }
    plat::Image expected;
    ASSERT_TRUE(plat::LoadImageFile(golden, expected)) << golden;
    ASSERT_EQ(picture.width, expected.width);
    ASSERT_EQ(picture.height, expected.height);
    size_t differing = 0;
    for (size_t i = 0; i < picture.rgba.size(); ++i)
        differing += std::abs(int(picture.rgba[i]) - int(expected.rgba[i])) > tolerance;
    if (differing != 0) {
        plat::SavePng(picture, actual);
        ADD_FAILURE() << differing << " bytes differ from " << golden << "; this run: " << actual;
    }
}

}  // namespace testenv
