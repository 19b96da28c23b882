/*
 * Pins down the behaviour of geom::TMatrix, a matrix whose copies refer to one shared element
 * block instead of duplicating it. The tests cover that sharing and its lifetime, the collapse of
 * unusable dimensions to an empty 0 x 0 matrix, and the product, which reports factors that do not
 * fit by returning an empty matrix.
 */
#include "GEOM/TMatrix.h"

#include <gtest/gtest.h>

namespace {

// Numbers the elements row by row: Filled(2, 3, 1.0) holds 1, 2, 3 and 4, 5, 6. With a zero
// dimension no element is touched.
geom::TMatrix<double> Filled(int rows, int cols, double first)
{
    geom::TMatrix<double> m(rows, cols);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            m[i][j] = first + i * cols + j;
        }
    }
    return m;
}

TEST(TMatrixTest, CopiesShareTheElementBlock)
{
    geom::TMatrix<double> m = Filled(2, 3, 1.0);
    geom::TMatrix<double> copy(m);
    geom::TMatrix<double> assigned;
    assigned = m;
    // One write through the copy has to show in the source and in the assigned matrix alike. Code
    // that needs independent elements cannot get them by copying.
    copy[1][2] = 42.0;
    EXPECT_EQ(42.0, m[1][2]);
    EXPECT_EQ(42.0, assigned[1][2]);
    EXPECT_EQ(2, assigned.rows());
    EXPECT_EQ(3, assigned.cols());

    // Self-assignment must not let go of the block before taking it again.
    assigned = assigned;
    EXPECT_EQ(42.0, assigned[1][2]);

    // The block outlives the matrix it was made by.
    geom::TMatrix<double> survivor;
    {
        geom::TMatrix<double> temporary = Filled(1, 1, 7.0);
        survivor = temporary;
    }
    EXPECT_EQ(7.0, survivor[0][0]);
}

TEST(TMatrixTest, ZeroDimensionGivesTheEmptyMatrix)
{
    struct Case {
        int rows, cols;
    };
    // One zero or negative dimension is enough, and the other is not kept: {0, 3} reports 0
    // columns.
    const Case cases[] = {{0, 0}, {0, 3}, {3, 0}, {-1, 2}};
    for (const Case& c : cases) {
        const geom::TMatrix<float> m(c.rows, c.cols);
        EXPECT_TRUE(m.empty());
        EXPECT_EQ(0, m.rows());
        EXPECT_EQ(0, m.cols());
    }
    EXPECT_TRUE(geom::TMatrix<float>().empty());
}

TEST(TMatrixTest, Product)
{
    struct Case {
        int r, k1, k2, c;
        bool empty;
    };
    const Case cases[] = {
        {2, 3, 3, 2, false}, {1, 2, 2, 3, false}, {3, 1, 1, 3, false},
        {2, 3, 2, 3, true}, // inner dimensions differ
        {2, 0, 0, 3, true}, // an empty factor
    };
    for (const Case& c : cases) {
        const geom::TMatrix<double> a = Filled(c.r, c.k1, 1.0);
        const geom::TMatrix<double> b = Filled(c.k2, c.c, -2.0);
        const geom::TMatrix<double> p = a * b;
        ASSERT_EQ(c.empty, p.empty());
        if (c.empty) {
            continue;
        }
        ASSERT_EQ(c.r, p.rows());
        ASSERT_EQ(c.c, p.cols());
        for (int i = 0; i < c.r; ++i) {
            for (int j = 0; j < c.c; ++j) {
                double expected = 0.0;
                for (int m = 0; m < c.k1; ++m) {
                    // Rebuilds both factors from the Filled formula. For the first case at i = 0,
                    // j = 0 this is 1 * -2 + 2 * 0 + 3 * 2 = 4. The terms are small whole numbers,
                    // so exact comparison is fine.
                    expected += (1.0 + i * c.k1 + m) * (-2.0 + m * c.c + j);
                }
                EXPECT_EQ(expected, p[i][j]);
            }
        }
    }

    // A known product: [[1, 2, 3], [4, 5, 6]] * [[1], [0], [-1]] = [[-2], [-2]].
    geom::TMatrix<float> column(3, 1);
    column[0][0] = 1.0f;
    column[1][0] = 0.0f;
    column[2][0] = -1.0f;
    geom::TMatrix<float> rows(2, 3);
    for (int j = 0; j < 3; ++j) {
        rows[0][j] = static_cast<float>(1 + j);
        rows[1][j] = static_cast<float>(4 + j);
    }
    const geom::TMatrix<float> product = rows * column;
    EXPECT_EQ(-2.0f, product[0][0]);
    EXPECT_EQ(-2.0f, product[1][0]);
}

} // namespace
