// Matrices: a refused change of storage mode leaves the matrix as it was.
#include "charts/SDL_matrix.h"
#include "testing/base/AllocationTesting.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SDLMatrix, RefusedSwitchToDenseLeavesTheMatrixSparse) {
    struct TCase {
        const char* name;
        int columns, rows;
        bool refuseAll; // the allocation hook refuses even a small array
    };
    const TCase cases[] = {
        {"beyond the dense limit", 1 << 16, 1 << 16, false},
        {"just beyond the dense limit", 1 << 14, (1 << 13) + 1, false},
        {"small, but memory runs out", 7, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIntMatrix i(nullptr);
        i.SetName("Nodes");
        ASSERT_TRUE(i.SetSparse(true));
        i.Resize(c.columns, c.rows);
        int changes = 0;
        i.OnChange = [&](TObject*) { ++changes; };
        if (c.refuseAll) AllocationTesting::SetMatrixAllocationHook([](std::size_t) { return false; });
        EXPECT_THROW(i.SetSparse(false), ESDLMatrixError);
        AllocationTesting::SetMatrixAllocationHook({});
        EXPECT_TRUE(i.GetSparse());
        EXPECT_EQ(i.GetNrOfColumns(), c.columns);
        EXPECT_EQ(i.GetNrOfRows(), c.rows);
        EXPECT_TRUE(i.SparseEntries().empty());
        EXPECT_EQ(changes, 0);
        // Still a working sparse store: far corners read and write without touching a dense array.
        EXPECT_EQ(i.GetElem(c.columns, c.rows), 0);
        i.SetElem(c.columns, c.rows, 42);
        EXPECT_EQ(i.GetElem(c.columns, c.rows), 42);
        EXPECT_EQ(i.SparseEntries(), (std::vector<TIntMatrix::TEntry>{{c.columns, c.rows, 42}}));
        EXPECT_EQ(i.GetNrOfColumns(), c.columns);
        EXPECT_EQ(i.GetNrOfRows(), c.rows);
        // Emptied again, a switch that fits is taken.
        i.Resize(2, 2);
        EXPECT_TRUE(i.SparseEntries().empty());
        EXPECT_TRUE(i.SetSparse(false));
        EXPECT_FALSE(i.GetSparse());
        EXPECT_EQ(i.GetNrOfColumns(), 2);
        i.SetElem(2, 2, 9);
        EXPECT_EQ(i.GetElem(2, 2), 9);
    }
}
