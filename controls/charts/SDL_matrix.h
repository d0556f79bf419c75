// Matrices: TMatrix, a 1-based two-dimensional array of Double, and TIntMatrix, its Integer twin
// with an optional sparse store. Both report changes through OnChange.
//
// Non-visual components of the user-interface thread. A failed allocation raises ESDLMatrixError
// and leaves the matrix as it was.
#pragma once

#include "charts/SDL_sdlbase.h"

#include <cstddef>
#include <functional>
#include <vector>

class ESDLMatrixError : public ESDLError {
public:
    using ESDLError::ESDLError;
};

using TSortExchgEvent =
    std::function<void(TObject* Sender, BYTE ExchgWhat, int index1, int index2, int first, int last)>;
using TOnCalcDistanceEvent = std::function<void(TObject* Sender, int Row1, int Row2, double& Distance)>;

namespace SDL {
// Largest number of elements one matrix array may hold (1 GiB of Doubles); a larger size is
// refused as "not enough memory".
inline constexpr std::size_t MaxMatrixElements = std::size_t(1) << 27;
} // namespace SDL

class TMatrix : public TComponent {
    VCL_DECLARE_CLASS(TMatrix, TComponent)
public:
    explicit TMatrix(TComponent* owner);
    ~TMatrix() override;

    int GetNrOfColumns() const { return nrColumns_; }
    void SetNrOfColumns(int v); // clamped to >= 1, then Resize
    int GetNrOfRows() const { return nrRows_; }
    void SetNrOfRows(int v); // clamped to >= 1, then Resize
    const AnsiString& GetDataID() const { return dataID_; }
    void SetDataID(const AnsiString& v) { dataID_ = v; }

    // Sets the size (values that still fit remain, new ones are 0.0) and fires OnChange, also when
    // the size is unchanged.
    virtual bool Resize(int NrColumns, int NrRows);
    // Element (Column, Row), 1-based; 0.0 outside.
    double GetElem(int Column, int Row) const;
    // Stores and fires OnChange; indices outside are ignored silently.
    void SetElem(int Column, int Row, double Value);
    // Smallest and largest element of the block between the two corners (clamped, either order);
    // 1.7e38 and -1.7e38 when the matrix holds nothing.
    void MinMax(int LoCol, int LoRow, int HiCol, int HiRow, double& Min, double& Max) const;

    TNotifyEvent OnChange;
    TSortExchgEvent OnSortExchange;      // nothing fires it
    TOnCalcDistanceEvent OnCalcDistance; // nothing fires it

private:
    void Changed();
    int nrColumns_ = 0;
    int nrRows_ = 0;
    AnsiString dataID_;
    std::vector<double> data_; // column-major
};

class TIntMatrix : public TComponent {
    VCL_DECLARE_CLASS(TIntMatrix, TComponent)
public:
    explicit TIntMatrix(TComponent* owner);
    ~TIntMatrix() override;

    int GetNrOfColumns() const { return nrColumns_; }
    void SetNrOfColumns(int v);
    int GetNrOfRows() const { return nrRows_; }
    void SetNrOfRows(int v);
    const AnsiString& GetDataID() const { return dataID_; }
    void SetDataID(const AnsiString& v) { dataID_ = v; }

    // Dense: reallocates to a new size of at least 1 x 1 (values that fit remain), fires OnChange and
    // returns True; an unchanged or empty size does nothing. Sparse: stores the size and drops the
    // entries outside it, without OnChange; returns False.
    bool Resize(int NrColumns, int NrRows);
    int GetElem(int Column, int Row) const;
    void SetElem(int Column, int Row, int Value);

    // The sparse store keeps only the elements set, sorted by column, then row; it grows by 64
    // entries at a time. The mode may change only while no element is held (dense: all zero;
    // sparse: no entry); otherwise SetSparse changes nothing and returns false.
    bool GetSparse() const { return sparse_; }
    bool SetSparse(bool on);
    // Entries of the sparse store, in store order.
    struct TEntry {
        int Column, Row, Value;
        bool operator==(const TEntry&) const = default;
    };
    const std::vector<TEntry>& SparseEntries() const { return entries_; }
    std::size_t SparseCapacity() const { return capacity_; }

    TNotifyEvent OnChange;
    TSortExchgEvent OnSortExchange; // nothing fires it

private:
    void Changed();
    // Index of the first entry not below (Column, Row), searched as the store is kept sorted.
    std::size_t SparseSearch(int Column, int Row) const;
    int nrColumns_ = 0;
    int nrRows_ = 0;
    AnsiString dataID_;
    bool sparse_ = false;
    std::vector<int> data_; // dense, column-major
    std::vector<TEntry> entries_;
    std::size_t capacity_ = 0;
    int minCol_ = 0, maxCol_ = 0, minRow_ = 0, maxRow_ = 0;
};
