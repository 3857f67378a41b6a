/*
 * Checks the numbered-effect table and the refusals of ScriptRun. Numbers must rise strictly, each
 * entry must have a run function and be found by its number. execute must return false and leave
 * the pixels untouched for an empty run or for a null, zero-width or negative-height picture.
 */
#include "imaging/effect_scripts/numbered_effects.h"

#include <gtest/gtest.h>

#include <vector>

namespace calv {
namespace {

TEST(NumberedEffectsTest, TableIsInNumberOrderAndFindsEachNumber) {
    int32_t previous = 0;
    for (const NumberedEffect& e : NumberedEffects()) {
        EXPECT_GT(e.number, previous) << e.name;  // strictly rising: found by binary search
        previous = e.number;
        // Compares addresses, so the lookup must return the table's own entry.
        EXPECT_EQ(FindNumberedEffect(e.number), &e);
        EXPECT_NE(e.run, nullptr) << e.name;
    }
    for (int32_t missing : {0, -1, 7, 60, 1 << 30}) EXPECT_EQ(FindNumberedEffect(missing), nullptr) << missing;
}

TEST(NumberedEffectsTest, RunRefusesWhatItCannotRun) {
    std::vector<uint8_t> picture(4 * 4 * 4, 100);
    ScriptRun run;
    EXPECT_FALSE(run.execute(BytePicture::packed(picture.data(), 4, 4, 4))) << "nothing added";
    EXPECT_FALSE(run.add(7));
    EXPECT_FALSE(run.execute(BytePicture::packed(picture.data(), 4, 4, 4)));
    ASSERT_TRUE(run.add(51));
    EXPECT_FALSE(run.execute(BytePicture::packed(nullptr, 4, 4, 4)));
    EXPECT_FALSE(run.execute(BytePicture::packed(picture.data(), 0, 4, 4)));
    EXPECT_FALSE(run.execute(BytePicture::packed(picture.data(), 4, -1, 4)));
    EXPECT_EQ(picture, std::vector<uint8_t>(4 * 4 * 4, 100));
}

}  // namespace
}  // namespace calv
