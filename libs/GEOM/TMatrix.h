#pragma once
// Small dense row-major matrix whose element block is shared between copies; the principal-component
// fitting builds its covariance with it and the plane-frame conversions multiply with it.

#include <memory>
#include <vector>

namespace geom {

template <typename T>
class TMatrix {
public:
    // The empty 0 x 0 matrix.
    TMatrix() = default;

    // Elements are left for the caller to write. A zero dimension gives the empty matrix.
    TMatrix(int rows, int cols)
    {
        if (rows <= 0 || cols <= 0) {
            return;
        }
        storage_ = std::make_shared<Storage>();
        storage_->elements.reset(new T[static_cast<size_t>(rows) * static_cast<size_t>(cols)]);
        storage_->row_table.resize(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            storage_->row_table[static_cast<size_t>(i)] = storage_->elements.get() + static_cast<size_t>(i) * cols;
        }
        rows_ = rows;
        cols_ = cols;
    }

    // Copies share the element block: a write through one is seen by all.
    TMatrix(const TMatrix&) = default;
    TMatrix& operator=(const TMatrix&) = default;

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool empty() const { return storage_ == nullptr; }

    // Row i; element (i, j) is m[i][j].
    T* operator[](int i) { return storage_->row_table[static_cast<size_t>(i)]; }
    const T* operator[](int i) const { return storage_->row_table[static_cast<size_t>(i)]; }

private:
    struct Storage {
        std::unique_ptr<T[]> elements;
        std::vector<T*> row_table;
    };

    std::shared_ptr<Storage> storage_;
    int rows_ = 0;
    int cols_ = 0;
};

// Matrix product summed in T; the empty matrix when the inner dimensions differ or either is empty.
template <typename T>
TMatrix<T> operator*(const TMatrix<T>& a, const TMatrix<T>& b)
{
    if (a.cols() != b.rows() || a.empty() || b.empty()) {
        return TMatrix<T>();
    }
    TMatrix<T> c(a.rows(), b.cols());
    // Row by row of b, so that both factors are read in storage order; each element still sums its
    // terms in the order m = 0, 1, ...
    for (int i = 0; i < a.rows(); ++i) {
        const T* a_row = a[i];
        T* c_row = c[i];
        for (int j = 0; j < b.cols(); ++j) {
            c_row[j] = T(0);
        }
        for (int m = 0; m < a.cols(); ++m) {
            const T a_im = a_row[m];
            const T* b_row = b[m];
            for (int j = 0; j < b.cols(); ++j) {
                c_row[j] += a_im * b_row[j];
            }
        }
    }
    return c;
}

} // namespace geom
