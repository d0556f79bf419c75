// Matrices: size clamps, reads and writes inside and outside, resizing, MinMax, the sparse store and
// the memory error.
#include "charts/SDL_matrix.h"
#include "testing/base/AllocationTesting.h"

#include <gtest/gtest.h>

namespace {

// A new matrix of either kind is 1 x 1, and indices start at 1, so (1, 1) is its only element. The
// integer matrix starts in dense mode.
TEST(SDLMatrix, StartsOneByOneHoldingZero) {
    TMatrix m(nullptr);
    EXPECT_EQ(m.GetNrOfColumns(), 1);
    EXPECT_EQ(m.GetNrOfRows(), 1);
    EXPECT_EQ(m.GetElem(1, 1), 0.0);
    TIntMatrix i(nullptr);
    EXPECT_EQ(i.GetNrOfColumns(), 1);
    EXPECT_EQ(i.GetNrOfRows(), 1);
    EXPECT_FALSE(i.GetSparse());
}

// Zero and negative counts clamp to 1 on both kinds. Each setter call is counted through OnChange.
TEST(SDLMatrix, SizesAreClampedToOne) {
    TMatrix m(nullptr);
    int changes = 0;
    m.OnChange = [&](TObject*) { ++changes; };
    m.SetNrOfColumns(0);
    m.SetNrOfRows(-5);
    EXPECT_EQ(m.GetNrOfColumns(), 1);
    EXPECT_EQ(m.GetNrOfRows(), 1);
    EXPECT_EQ(changes, 2); // resizing fires even when the size stays
    TIntMatrix i(nullptr);
    i.SetNrOfColumns(0);
    i.SetNrOfRows(-5);
    EXPECT_EQ(i.GetNrOfColumns(), 1);
    EXPECT_EQ(i.GetNrOfRows(), 1);
}

// On a 3 x 3 matrix the valid indices are 1..3. Each case lies just past one border or is
// negative. A write there is dropped without an OnChange, and a read there gives 0.
TEST(SDLMatrix, ReadsAndWritesOutsideGiveZeroAndFireNothing) {
    TMatrix m(nullptr);
    m.Resize(3, 3);
    TIntMatrix i(nullptr);
    i.Resize(3, 3);
    int changes = 0;
    m.OnChange = [&](TObject*) { ++changes; };
    i.OnChange = [&](TObject*) { ++changes; };
    struct Case {
        const char* name;
        int c, r;
    };
    const Case outside[] = {
        {"column 0", 0, 1}, {"column 4", 4, 1}, {"row 0", 1, 0}, {"row 4", 2, 4}, {"negative", -1, -1}};
    for (const Case& k : outside) {
        m.SetElem(k.c, k.r, 9.5);
        i.SetElem(k.c, k.r, 9);
        EXPECT_EQ(m.GetElem(k.c, k.r), 0.0) << k.name;
        EXPECT_EQ(i.GetElem(k.c, k.r), 0) << k.name;
    }
    EXPECT_EQ(changes, 0);
    // One valid write per matrix gives exactly two change events in total.
    m.SetElem(3, 2, 1.25);
    i.SetElem(3, 2, 7);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(m.GetElem(3, 2), 1.25);
    EXPECT_EQ(i.GetElem(3, 2), 7);
    // Arguments run column first, so (2, 3) is a different element from (3, 2) and still holds 0.
    EXPECT_EQ(m.GetElem(2, 3), 0.0);
}

// Each element holds c * 10 + r, so (2, 3) holds 23. After the resize to 2 x 4, columns 1..2 keep
// rows 1..3, row 4 is new and zero, and column 3 reads as outside.
TEST(SDLMatrix, ResizeKeepsWhatFits) {
    TMatrix m(nullptr);
    TIntMatrix i(nullptr);
    m.Resize(3, 3);
    i.Resize(3, 3);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r) {
            m.SetElem(c, r, c * 10 + r);
            i.SetElem(c, r, c * 10 + r);
        }
    EXPECT_TRUE(m.Resize(2, 4));
    EXPECT_TRUE(i.Resize(2, 4));
    for (int c = 1; c <= 2; ++c) {
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(m.GetElem(c, r), c * 10 + r) << c << "," << r;
            EXPECT_EQ(i.GetElem(c, r), c * 10 + r) << c << "," << r;
        }
        EXPECT_EQ(m.GetElem(c, 4), 0.0);
        EXPECT_EQ(i.GetElem(c, 4), 0);
    }
    EXPECT_EQ(m.GetElem(3, 1), 0.0);
    // The integer matrix does nothing for an unchanged or empty size.
    int changes = 0;
    i.OnChange = [&](TObject*) { ++changes; };
    // An unchanged size returns false, and a zero column count returns false without clamping,
    // unlike SetNrOfColumns.
    EXPECT_FALSE(i.Resize(2, 4));
    EXPECT_FALSE(i.Resize(0, 4));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(i.GetNrOfColumns(), 2);
}

// values[c - 1][r - 1] fills column 1 with 4, -2, 8 and column 3 with -6, 1, 9.5.
TEST(SDLMatrix, MinMaxClampsAndExchangesTheCorners) {
    TMatrix m(nullptr);
    m.Resize(3, 3);
    const double values[3][3] = {{4, -2, 8}, {0.5, 3, 7}, {-6, 1, 9.5}};
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r)
            m.SetElem(c, r, values[c - 1][r - 1]);
    struct Case {
        const char* name;
        int lc, lr, hc, hr;
        double min, max;
    };
    // (5, 5)..(1, 1) clamps to 3 and swaps the corners, covering all nine values: min -6 at (3,
    // 1), max 9.5 at (3, 3). (-4, 0) clamps to (1, 1), which holds 4.
    const Case cases[] = {
        {"reversed and beyond: the whole matrix", 5, 5, 1, 1, -6, 9.5},
        {"one column", 2, 1, 2, 3, 0.5, 7},
        {"one element", 1, 2, 1, 2, -2, -2},
        {"below the first", -4, 0, 1, 1, 4, 4},
    };
    for (const Case& k : cases) {
        double lo = 0, hi = 0;
        m.MinMax(k.lc, k.lr, k.hc, k.hr, lo, hi);
        EXPECT_EQ(lo, k.min) << k.name;
        EXPECT_EQ(hi, k.max) << k.name;
    }
}

// Sparse entries stay sorted by column, then row, whatever the insertion order. The size grows to
// the largest column and row written.
TEST(SDLMatrix, SparseStoreKeepsItsOrder) {
    TIntMatrix i(nullptr);
    ASSERT_TRUE(i.SetSparse(true));
    EXPECT_EQ(i.GetElem(1, 1), 0); // empty store
    int changes = 0;
    i.OnChange = [&](TObject*) { ++changes; };
    i.SetElem(3, 2, 32);
    i.SetElem(1, 5, 15);
    i.SetElem(3, 1, 31);
    using E = TIntMatrix::TEntry;
    // Written as (3, 2), (1, 5), (3, 1), they are held as (1, 5), (3, 1), (3, 2). The size becomes
    // 3 x 5.
    EXPECT_EQ(i.SparseEntries(), (std::vector<E>{{1, 5, 15}, {3, 1, 31}, {3, 2, 32}}));
    EXPECT_EQ(i.GetNrOfColumns(), 3);
    EXPECT_EQ(i.GetNrOfRows(), 5);
    // A key above every entry goes last, and every value stays readable.
    i.SetElem(4, 4, 44);
    EXPECT_EQ(i.SparseEntries(), (std::vector<E>{{1, 5, 15}, {3, 1, 31}, {3, 2, 32}, {4, 4, 44}}));
    struct Case {
        int c, r, v;
    };
    for (const Case& k :
         {Case{1, 5, 15}, Case{3, 1, 31}, Case{3, 2, 32}, Case{4, 4, 44}, Case{2, 2, 0}, Case{4, 5, 0}})
        EXPECT_EQ(i.GetElem(k.c, k.r), k.v) << k.c << "," << k.r;
    EXPECT_EQ(changes, 4);
    // Storing 0 keeps the entry; storing again replaces the value.
    i.SetElem(3, 1, 0);
    i.SetElem(4, 4, 45);
    EXPECT_EQ(i.SparseEntries().size(), 4u);
    EXPECT_EQ(i.GetElem(4, 4), 45);
    // The four new entries plus one per later write, the zero write included.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(i.SparseCapacity(), 64u);
}

// Writing from column 65 downwards makes every insertion land at the front. 65 entries overflow
// one block of 64, so the capacity becomes 128. The row is 1 + k % 3, so k = 3 goes to row 1 and k
// = 2 to row 3.
TEST(SDLMatrix, SparseGrowsBySixtyFourAndResizeDropsEntriesOutside) {
    TIntMatrix i(nullptr);
    ASSERT_TRUE(i.SetSparse(true));
    EXPECT_EQ(i.SparseCapacity(), 0u);
    for (int k = 65; k >= 1; --k)
        i.SetElem(k, 1 + k % 3, k);
    EXPECT_EQ(i.SparseCapacity(), 128u);
    for (int k = 1; k <= 65; ++k)
        ASSERT_EQ(i.GetElem(k, 1 + k % 3), k) << k;
    int changes = 0;
    i.OnChange = [&](TObject*) { ++changes; };
    // The test expects false and no event from the sparse resize, yet the size becomes 10 x 2 and
    // entries outside it are removed.
    EXPECT_FALSE(i.Resize(10, 2));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(i.GetNrOfColumns(), 10);
    for (const auto& e : i.SparseEntries()) {
        EXPECT_LE(e.Column, 10);
        EXPECT_LE(e.Row, 2);
    }
    // Entry 3 sits in row 1 and survives. Entry 2 sat in row 3, beyond the new 2 rows. Column 12
    // lies beyond 10.
    EXPECT_EQ(i.GetElem(3, 1), 3);
    EXPECT_EQ(i.GetElem(2, 3), 0); // dropped
    EXPECT_EQ(i.GetElem(12, 1), 0);
    // The mode cannot change while values are held.
    EXPECT_FALSE(i.SetSparse(false));
    TIntMatrix dense(nullptr);
    dense.SetElem(1, 1, 4);
    EXPECT_FALSE(dense.SetSparse(true));
}

// A hook returning false fails every matrix allocation. The error names the component, and the
// earlier size and contents stay.
TEST(SDLMatrix, AllocationFailureRaisesTheMemoryErrorAndKeepsTheSize) {
    TMatrix m(nullptr);
    m.SetName("GridMatrix");
    m.Resize(3, 2);
    m.SetElem(2, 2, 5);
    TIntMatrix i(nullptr);
    i.SetName("Store");
    i.Resize(4, 4);
    AllocationTesting::SetMatrixAllocationHook([](std::size_t) { return false; });
    try {
        m.Resize(50, 50);
        ADD_FAILURE() << "no error";
    } catch (const ESDLMatrixError& e) {
        EXPECT_STREQ(e.what(), "Component \"GridMatrix\": not enough memory on heap");
    }
    EXPECT_THROW(i.SetNrOfRows(9), ESDLMatrixError);
    // Even constructing a matrix allocates, so it throws under the failing hook.
    EXPECT_THROW(TMatrix{nullptr}, ESDLError);
    // An empty hook restores normal allocation for the checks that follow.
    AllocationTesting::SetMatrixAllocationHook({});
    EXPECT_EQ(m.GetNrOfColumns(), 3);
    EXPECT_EQ(m.GetNrOfRows(), 2);
    EXPECT_EQ(m.GetElem(2, 2), 5.0);
    EXPECT_EQ(i.GetNrOfRows(), 4);
    // A size beyond any memory is refused the same way, without trying.
    EXPECT_THROW(m.Resize(1 << 16, 1 << 16), ESDLMatrixError);
    EXPECT_EQ(m.GetNrOfColumns(), 3);
}

// A failed insertion leaves the sparse store empty, and (1, 1) still reads 0.
TEST(SDLMatrix, SparseInsertionFailureKeepsTheStore) {
    TIntMatrix i(nullptr);
    i.SetName("Sparse");
    ASSERT_TRUE(i.SetSparse(true));
    AllocationTesting::SetMatrixAllocationHook([](std::size_t) { return false; });
    EXPECT_THROW(i.SetElem(1, 1, 3), ESDLMatrixError);
    AllocationTesting::SetMatrixAllocationHook({});
    EXPECT_TRUE(i.SparseEntries().empty());
    EXPECT_EQ(i.GetElem(1, 1), 0);
}

// A matrix given an owner registers with it and is found by name. A construction that throws
// leaves the owner holding only the first one.
TEST(SDLMatrix, OwnerFreesItsMatrices) {
    TComponent owner(nullptr);
    auto* m = new TMatrix(&owner);
    m->SetName("M");
    EXPECT_EQ(owner.FindComponent("M"), m);
    AllocationTesting::SetMatrixAllocationHook([](std::size_t) { return false; });
    EXPECT_THROW(new TMatrix(&owner), ESDLMatrixError);
    AllocationTesting::SetMatrixAllocationHook({});
    EXPECT_EQ(owner.ComponentCount(), 1);
}

} // namespace
