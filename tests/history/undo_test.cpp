/*
 * Exercises the engine's undo history: steps that copy a changed area's colour and mask, exact
 * undo and redo, limits by level count and by memory budget, pausing, clearing, reducing, and what
 * a failed save leaves behind. The fixture makes a 48 x 40 canvas, adds layers 3 and 4, and
 * selects layer 2 with a fixed brush and a budget large enough that ordinary tests lose no step.
 * Tests take Picture snapshots of layers 1 to 4 plus the mask before and after an operation and
 * compare them. They read the newest step at index 0 of the history's steps.
 */
#include <random>
#include <vector>

#include "support/engine_fixture.h"

namespace calv::test {
namespace {

// Every layer's pixels and the mask, to compare whole pictures.
struct Picture {
    // One pixel vector per slot, in slot order 1 to 4, copied out of the engine so later painting
    // cannot alter the snapshot.
    std::vector<std::vector<RGBA64>> layers;
    std::vector<uint16_t> mask;
    // The defaulted comparison checks every layer and then the mask, element by element, so one
    // differing channel of one pixel makes two pictures unequal.
    bool operator==(const Picture&) const = default;
};

class UndoTest : public EngineTest {
protected:
    // Canvas sides; an empty undo area is written as left kW - 1 and right 0, as the first test
    // expects.
    static constexpr int32_t kW = 48, kH = 40;

    void SetUp() override {
        EngineTest::SetUp();
        // A fixed seed makes every run of a test start the engine from the same random state.
        CVX_SetRandomSeed(7);
        makeCanvas(kW, kH);
        // picture() reads slots 1 to 4, and only 3 and 4 are created here; each creation must
        // succeed or the test stops.
        for (int32_t slot = 3; slot <= 4; ++slot) {
            ASSERT_EQ(CVX_CreateLayer(slot, kW, kH), 1);
            CVX_SetLayerOptions(slot, 1, 0, 100, "Normal");
        }
        CVX_SetLayer(2);
        CVX_SetSize(6);
        CVX_SetAlpha(100);
        CVX_SetDensity(256);
        CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
        // 512 MB and 100 levels keep every step the tests make; the tests of the limits lower
        // these themselves.
        CVX_SetUndoMB(512);
        CVX_SetUndoLevels(100);
    }

    static Picture picture() {
        Picture p;
        for (int32_t slot = 1; slot <= 4; ++slot) {
            const Plane<RGBA64>& pl = engine().layers.table[size_t(slot)].pixels();
            p.layers.emplace_back(pl.data(), pl.data() + pl.pixelCount());
        }
        const Plane<G16>& m = engine().mask.plane;
        p.mask.assign(m.data(), m.data() + m.pixelCount());
        return p;
    }
    // A stroke of dabs on `slot`, saved as one step.
    static void stroke(int32_t slot, std::vector<std::pair<int32_t, int32_t>> dabs, int32_t grey) {
        CVX_SetLayer(slot);
        // The three values are all derived from grey, so strokes of different greys lay different
        // pixels.
        for (auto [x, y] : dabs) CVX_DrawDabGrit(x, y, grey, 65280 - grey, grey / 2);
        // First argument 1 saves colour and second argument 0 leaves the mask out, turning every
        // dab since the last save into a single step.
        CVX_SaveUndoBuffer(1, 0);
    }
    // Index 0 is the step saved last.
    static const UndoStep& newest() { return engine().history.steps[0]; }
};

TEST_F(UndoTest, StepCoversTheDabsPlusOneColumnAndRow) {
    // Dabs leave exclusive edges 20 and 30; the step reads them inclusive: 11 x 21 pixels.
    const int32_t before = engine().history.undoMemoryKB;
    // Sets the pending undo area by hand instead of painting, to pin its edges exactly.
    engine().history.undoLeft = 10, engine().history.undoTop = 10;
    engine().history.undoRight = 20, engine().history.undoBottom = 30;
    CVX_SaveUndoBuffer(1, 1);
    EXPECT_EQ(newest().left, 10);
    EXPECT_EQ(newest().bottom, 30);
    // 11 x 21 = 231 pixels at 8 bytes each is 1848 bytes of colour.
    EXPECT_EQ(newest().colour.bytes(), 1848u);
    // The mask copy holds 2 bytes a pixel: 231 x 2 = 462.
    EXPECT_EQ(newest().mask.bytes(), 462u);
    EXPECT_EQ(engine().history.undoMemoryKB - before, 1);  // 1848 bytes count 1 KB, 462 count 0
    // A save resets the area to its empty form, left kW - 1 and right 0, so the next step starts
    // from nothing.
    EXPECT_EQ(engine().history.undoLeft, kW - 1);           // the area is empty again
    EXPECT_EQ(engine().history.undoRight, 0);
}

TEST_F(UndoTest, EmptyOrThinAreaSavesTheWholeCanvas) {
    struct Case {
        int32_t left, top, right, bottom;
    } cases[] = {{kW - 1, kH - 1, 0, 0}, {5, 5, 5, 30}, {5, 5, 30, 5}, {-20, -20, 0, 500}};
    for (const Case& c : cases) {
        engine().history.undoLeft = c.left, engine().history.undoTop = c.top;
        engine().history.undoRight = c.right, engine().history.undoBottom = c.bottom;
        CVX_SaveUndoBuffer(1, 0);
        // Every such area makes the step cover the full kW x kH canvas; the message names the case
        // that failed.
        EXPECT_EQ(newest().colour.width(), kW) << c.left << "," << c.top << "," << c.right;
        EXPECT_EQ(newest().colour.height(), kH);
    }
}

TEST_F(UndoTest, UndoRedoRestoreExactlyAndANewSaveDropsRedo) {
    const Picture p0 = picture();
    stroke(2, {{10, 10}, {14, 12}}, 0x4000);
    const Picture p1 = picture();
    stroke(2, {{30, 20}}, 0x9000);
    const Picture p2 = picture();
    // Each undo steps back one saved stroke, and the undone step becomes one redo.
    CVX_Undo();
    EXPECT_EQ(picture(), p1);
    EXPECT_EQ(CVX_GetRedoCount(), 1);
    CVX_Undo();
    EXPECT_EQ(picture(), p0);
    EXPECT_EQ(CVX_CanUndo(), 0);
    CVX_Undo();  // nothing left to undo
    EXPECT_EQ(picture(), p0);
    // Two redos replay both strokes in the order they were saved.
    CVX_Redo();
    CVX_Redo();
    EXPECT_EQ(picture(), p2);
    EXPECT_EQ(CVX_CanRedo(), 0);

    CVX_Undo();
    stroke(2, {{5, 30}}, 0xFF00);  // drops the undone step
    EXPECT_EQ(CVX_CanRedo(), 0);
    // The first stroke's step and the new one; the undone second stroke is gone.
    EXPECT_EQ(CVX_GetUndoCount(), 2);
    CVX_Undo();
    EXPECT_EQ(picture(), p1);
    CVX_Undo();
    EXPECT_EQ(picture(), p0);
}

TEST_F(UndoTest, UndoSelectsTheLayerOfTheStep) {
    stroke(4, {{10, 10}}, 0x1000);
    CVX_SetLayer(2);
    // Undoing a step of layer 4 while layer 2 is selected makes layer 4 current again.
    CVX_Undo();
    EXPECT_EQ(CVX_GetLayerNum(), 4);
    // Layer 4 starts transparent, so a zero alpha shows the dab was taken back.
    EXPECT_EQ(pixel(4, 10, 10).a, 0);
}

TEST_F(UndoTest, UndoOfADeletedLayersStepLeavesOtherLayersAlone) {
    stroke(4, {{10, 10}}, 0x1000);
    CVX_SetLayer(2);
    // The step still names slot 4; undoing it after the deletion must change no other layer and
    // not the mask.
    CVX_DeleteLayer(4);
    const Picture p = picture();
    CVX_Undo();
    EXPECT_EQ(picture(), p);
}

TEST_F(UndoTest, LevelsBoundTheSteps) {
    // Three levels keep three steps, so the fourth save drops the oldest.
    CVX_SetUndoLevels(3);
    const Picture p0 = picture();
    // Dabs 8 pixels apart along y = 8, with greys 0, 0x2000, 0x4000 and 0x6000.
    for (int k = 0; k < 4; ++k) stroke(2, {{8 + 8 * k, 8}}, 0x2000 * k);
    EXPECT_EQ(CVX_GetUndoCount(), 3);
    for (int k = 0; k < 3; ++k) CVX_Undo();
    EXPECT_EQ(CVX_CanUndo(), 0);
    EXPECT_NE(picture(), p0);  // the first stroke's step was dropped
    // Levels above 500 are held to 500 and negative levels to 0, and the call returns the value
    // kept.
    EXPECT_EQ(CVX_SetUndoLevels(900), 500);
    EXPECT_EQ(CVX_SetUndoLevels(-3), 0);
    stroke(2, {{8, 8}}, 0);
    EXPECT_EQ(CVX_CanUndo(), 0);  // no levels: nothing recorded
}

TEST_F(UndoTest, SmallBudgetKeepsOnlyTheNewestStepAndItUndoesExactly) {
    // A new 1000 x 1000 canvas makes each whole-layer copy far larger than the 1 MB budget set
    // below.
    CVX_CreateImage(nullptr, 1000, 1000, 32, 0);
    ASSERT_EQ(CVX_CreateLayer(2, 1000, 1000), 1);
    CVX_SetLayer(2);
    CVX_SetUndoMB(1);
    CVX_SetUndoLevels(10);
    // The total budget is reported in megabytes.
    EXPECT_EQ(CVX_GetTotalUndoMemory(), 1);
    CVX_SetSize(30);
    CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    for (int k = 0; k < 3; ++k) {
        // Dabs 200 pixels apart, at x = 100, 300 and 500, so each step covers its own area.
        CVX_DrawDabGrit(100 + 200 * k, 100, 0x3000, 0, 0);
        CVX_SaveUndoBuffer(1, 0);
    }
    const std::vector<RGBA64> after(engine().layers.table[2].pixels().data(),
                                    engine().layers.table[2].pixels().data() + 1000 * 1000);
    // With a 1 MB budget only the newest step survives each save.
    EXPECT_EQ(CVX_GetUndoCount(), 1);
    // The count includes 10 bytes for every canvas pixel plus the kept step's 31 x 31 area at 8
    // bytes a pixel (a size-30 dab plus one column and row): 9765 KB plus 7 KB is 9772 KB, which
    // reads as 9 MB.
    EXPECT_EQ(CVX_GetCurrentUndoMemory(), (1000 * 1000 * 10 / 1024 + 31 * 31 * 8 / 1024) / 1024);
    CVX_Undo();
    // Undoing the newest step clears only the dab at x = 500.
    EXPECT_EQ(pixel(2, 500, 100).a, 0);
    EXPECT_GT(pixel(2, 300, 100).a, 65000);  // the older strokes stay
    CVX_Redo();
    // Redo restores the whole layer exactly as it was after all three saves.
    EXPECT_TRUE(std::equal(after.begin(), after.end(), engine().layers.table[2].pixels().data()));
}

TEST_F(UndoTest, AutomaticBudgetHasItsFloor) {
    // 0 MB chooses an automatic budget.
    CVX_SetUndoMB(0);
    EXPECT_TRUE(engine().history.budgetAuto);
    // At least 15 bytes a canvas pixel: (48 x 40 / 1024) x 15 KB.
    EXPECT_GE(engine().history.budgetKB, 15);
    // Setting a size turns the automatic budget off, and the total reports it back in megabytes.
    CVX_SetUndoMB(3);
    EXPECT_FALSE(engine().history.budgetAuto);
    EXPECT_EQ(CVX_GetTotalUndoMemory(), 3);
}

TEST_F(UndoTest, PauseMakesSavingUndoAndRedoDoNothing) {
    stroke(2, {{10, 10}}, 0x1000);
    // While paused, saves record nothing and undo and redo leave the picture alone.
    CVX_PauseUndo();
    const Picture p = picture();
    stroke(2, {{30, 30}}, 0x1000);  // painted while paused: not recorded
    const Picture painted = picture();
    EXPECT_EQ(CVX_GetUndoCount(), 1);
    CVX_Undo();
    // The paused undo leaves the picture as painted, the first stroke included.
    EXPECT_EQ(picture(), painted);
    CVX_ResumeUndo();
    CVX_SaveUndoBuffer(1, 0);  // the paused work becomes one step (the whole canvas)
    CVX_Undo();
    // Undo now goes back to the picture as it was when the pause began.
    EXPECT_EQ(picture(), p);
    CVX_PauseUndo();
    // Paused again, the redo of that step does nothing.
    CVX_Redo();
    EXPECT_EQ(picture(), p);
}

TEST_F(UndoTest, ClearUndoLeavesNothingToUndo) {
    stroke(2, {{10, 10}}, 0x1000);
    EXPECT_EQ(CVX_CanUndo(), 1);
    // After a stroke the history holds a nonzero colour at (10, 10).
    EXPECT_NE(CVX_GetColorAtHistory(10, 10), 0u);
    CVX_ClearUndo();
    EXPECT_EQ(CVX_CanUndo(), 0);
    EXPECT_EQ(CVX_GetUndoCount(), 0);
    // Clearing also empties what the history reports there.
    EXPECT_EQ(CVX_GetColorAtHistory(10, 10), 0u);
    EXPECT_EQ(CVX_GetCurrentUndoMemory(), 0);  // 48 x 40 x 10 bytes is under a megabyte
}

TEST_F(UndoTest, ReduceUndoDropsRedoThenFreesOldestColourStepsFirst) {
    CVX_SaveUndoBuffer(1, 0);  // an empty area: the whole canvas, 48 x 40 x 8 bytes = 15 KB
    engine().history.undoLeft = 0, engine().history.undoTop = 0;
    engine().history.undoRight = 5, engine().history.undoBottom = 5;
    CVX_SaveUndoBuffer(0, 1);  // a step of the mask alone, kept
    for (int k = 0; k < 3; ++k) stroke(2, {{10 + 10 * k, 10}}, 0x1000 * k);  // 7 x 7 pixels: 0 KB each
    // One undo leaves a redo step for ReduceUndo to drop first.
    CVX_Undo();
    // Asked to free 1 KB, it drops the redo step and then the oldest colour step, the whole-canvas
    // copy of 15360 bytes, and returns the 15 KB freed.
    EXPECT_EQ(CVX_ReduceUndo(1), 15);
    EXPECT_EQ(CVX_GetRedoCount(), 0);
    EXPECT_EQ(CVX_GetUndoCount(), 3);  // two strokes and the mask step
    // What is left counts only the 10 bytes for each canvas pixel: 19200 bytes, or 18 KB.
    EXPECT_EQ(engine().history.undoMemoryKB, 48 * 40 * 10 / 1024);
    // A demand it cannot meet frees two more steps, returns 0 KB and leaves a single step.
    EXPECT_EQ(CVX_ReduceUndo(100), 0);
    EXPECT_EQ(CVX_GetUndoCount(), 1);
    EXPECT_FALSE(engine().history.steps[2].mask.empty());
}

TEST_F(UndoTest, LayerCreationTakesMemoryBackFromTheHistory) {
    CVX_SaveUndoBuffer(1, 0);  // the whole canvas: 15 KB
    stroke(2, {{10, 10}}, 0x1000);
    // The next block allocation fails once, so the layer is made only if the engine gives history
    // memory back and tries again.
    FailBlocksForTesting(0, 1);  // the first try for the layer fails
    EXPECT_EQ(CVX_CreateLayer(5, kW, kH), 1);
    EXPECT_EQ(CVX_GetUndoCount(), 1);  // the oldest step gave its 15 KB back
    EXPECT_EQ(CVX_CanUndo(), 1);
}

TEST_F(UndoTest, FailedSaveReportsAndKeepsLayerAndUnderLayerInStep) {
    stroke(2, {{10, 10}}, 0x1000);
    CVX_SetLayer(2);
    // A dab left unsaved, so the failing save below has pending work.
    CVX_DrawDabGrit(20, 20, 0x8000, 0, 0);
    const Picture painted = picture();
    // Clears the last error so that only this save's message is read.
    CVX_SetLastError("");
    // Every allocation now fails, so the save cannot copy anything.
    FailBlocksForTesting(0, 1000);
    CVX_SaveUndoBuffer(1, 0);
    // Allocations work again for the rest of the test.
    FailBlocksForTesting(0, 0);
    EXPECT_STREQ(CVX_GetLastError(), "SaveUndoBuf Excpt");
    // A failed save leaves the pixels as painted.
    EXPECT_EQ(picture(), painted);
    // The copy of the layer kept for the next step matches the painted layer.
    EXPECT_EQ(engine().history.underLayer.at(20, 20), pixel(2, 20, 20));
    // The next step starts from the picture as it was when the save failed.
    stroke(2, {{30, 30}}, 0x2000);
    CVX_Undo();
    // Undoing the next stroke returns to the painted picture, so the dab at (20, 20) survives it.
    EXPECT_EQ(picture(), painted);
}

TEST_F(UndoTest, RandomEditsUndoAndRedoLikeFullCopies) {
    // A fixed seed makes the random sequence of operations the same on each run.
    std::mt19937 rng(12345);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    std::vector<Picture> states{picture()};  // the model: a full copy after every step
    size_t at = 0;
    // Drops the model's redo states past at, then appends the new picture, just as a save drops
    // the engine's redo steps.
    auto saved = [&] {
        states.resize(at + 1);
        states.push_back(picture());
        ++at;
    };
    for (int op = 0; op < 120; ++op) {
        // Values 0 and 1 paint, 2 loads a mask, 3 changes a whole layer, 4 undoes, 5 redoes and 6
        // edits the mask with dabs.
        switch (pick(0, 6)) {
        case 0:
        case 1: {  // a stroke on one of three layers
            std::vector<std::pair<int32_t, int32_t>> dabs;
            // Dab centres reach 3 pixels past each edge, so strokes clipped by the canvas are
            // recorded too.
            for (int k = pick(1, 4); k > 0; --k) dabs.emplace_back(pick(-3, kW + 2), pick(-3, kH + 2));
            stroke(pick(2, 4), dabs, pick(0, 255) << 8);
            saved();
            break;
        }
        case 6: {  // a mask edit: a few mask-maker dabs
            // Mask-maker dabs paint the mask; the tool is reset afterwards so later strokes paint
            // colour again.
            CVX_SetMaskMakerOn();
            for (int k = pick(1, 3); k > 0; --k) CVX_DrawDabGrit(pick(0, kW), pick(0, kH), pick(0, 255) << 8, 0, 0);
            CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
            CVX_SaveUndoBuffer(0, 1);
            saved();
            break;
        }
        case 2: {  // a mask edit: a picture loaded into the mask
            // Three bytes a pixel for the whole canvas, so any width and height picked fit the kW
            // * 3 stride.
            std::vector<uint8_t> grey(size_t(kW * kH * 3));
            for (auto& g : grey) g = uint8_t(pick(0, 255));
            CVX_LoadMask(grey.data(), kW * 3, pick(1, kW), pick(1, kH));
            CVX_SaveUndoBuffer(0, 1);
            saved();
            break;
        }
        case 3: {  // a whole-layer change with the mask taken from it
            CVX_SetLayer(pick(2, 4));
            // Inverts the red channel of every pixel of the whole layer, then builds the mask from
            // the result; colour and mask are saved as one step.
            Plane<RGBA64>& layer = engine().layers.currentRecord->writableAll();
            for (size_t i = 0; i < layer.pixelCount(); ++i)
                layer.data()[i].r = uint16_t(65280 - layer.data()[i].r);
            CVX_CreateMaskFromImage();
            CVX_SaveUndoBuffer(1, 1);
            saved();
            break;
        }
        case 4:
            // The model mirrors the engine: undo at the first state and redo at the last change
            // nothing.
            if (at > 0) --at;
            CVX_Undo();
            break;
        default:
            if (at + 1 < states.size()) ++at;
            CVX_Redo();
            break;
        }
        // After each operation the engine's picture must equal the model's copy.
        ASSERT_EQ(picture(), states[at]) << "after operation " << op;
    }
    while (CVX_CanUndo()) CVX_Undo();
    // Undoing everything returns to the first picture.
    EXPECT_EQ(picture(), states.front());
    while (CVX_CanRedo()) CVX_Redo();
    // Redoing everything reaches the last saved picture.
    EXPECT_EQ(picture(), states.back());
}

}  // namespace
}  // namespace calv::test
