// Matrices: dense Double and Integer arrays, the sparse Integer store, and their memory errors.
#include "charts/SDL_matrix.h"

#include "testing/Probes.h"

#include <algorithm>
#include <new>

namespace {

// The message names the component, so the failing matrix can be told apart.
[[noreturn]] void NotEnoughMemory(const TComponent* matrix) {
    throw ESDLMatrixError("Component \"" + matrix->GetName() + "\": not enough memory on heap");
}

// Whether an array of count elements of size bytes each may be made.
void CheckAllocation(const TComponent* matrix, std::size_t count, std::size_t size) {
    // There are two refusals: a count beyond SDL::MaxMatrixElements, or a test probe, when set,
    // that declines the byte count.
    if (count > SDL::MaxMatrixElements) NotEnoughMemory(matrix);
    if (TestProbes::MatrixAllocationAllowed && !TestProbes::MatrixAllocationAllowed(count * size))
        NotEnoughMemory(matrix);
}

// A column-major array of the new size holding the values of the old one that still fit.
template <class T>
std::vector<T> Reallocated(const TComponent* matrix, const std::vector<T>& old, int oldColumns, int oldRows,
                           int columns, int rows) {
    // The size_t product avoids int overflow for large column and row counts.
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    CheckAllocation(matrix, count, sizeof(T));
    std::vector<T> data;
    try {
        data.assign(count, T{});
    } catch (const std::bad_alloc&) {
        // Allocation failure leaves as the matrix error, and the caller's old array is untouched
        // because only the result is assigned.
        NotEnoughMemory(matrix);
    }
    const int keepColumns = std::min(columns, oldColumns), keepRows = std::min(rows, oldRows);
    // Column-major: element (c, r) sits at c × rows + r. Example: 2 × 3 to 3 × 2 keeps 2 columns
    // of 2 rows; old column 1, at offsets 3..4, goes to new offsets 2..3.
    for (int c = 0; c < keepColumns; ++c)
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(c) * oldRows, keepRows,
                    data.begin() + static_cast<std::ptrdiff_t>(c) * rows);
    return data;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TMatrix

VCL_REGISTER_CLASS(TMatrix) {
    b.Int("NrOfColumns", &TMatrix::GetNrOfColumns, &TMatrix::SetNrOfColumns, 1)
        .Int("NrOfRows", &TMatrix::GetNrOfRows, &TMatrix::SetNrOfRows, 1)
        .String("DataID", &TMatrix::GetDataID, &TMatrix::SetDataID, "")
        .Event("OnChange", &TMatrix::OnChange)
        .Event("OnSortExchange", &TMatrix::OnSortExchange)
        .Event("OnCalcDistance", &TMatrix::OnCalcDistance);
}

// A failed first allocation leaves through the base destructor, which also leaves the owner.
TMatrix::TMatrix(TComponent* owner) : TComponent(owner) {
    Resize(1, 1);
}

TMatrix::~TMatrix() = default;

void TMatrix::Changed() {
    if (OnChange) OnChange(this);
}

// The setters lift values below 1 to 1, while Resize itself accepts 0, which gives an empty array.
void TMatrix::SetNrOfColumns(int v) {
    Resize(std::max(v, 1), nrRows_);
}

void TMatrix::SetNrOfRows(int v) {
    Resize(nrColumns_, std::max(v, 1));
}

// Always reallocates and fires OnChange, even at an unchanged size; it either returns true or
// throws.
bool TMatrix::Resize(int NrColumns, int NrRows) {
    NrColumns = std::max(NrColumns, 0);
    NrRows = std::max(NrRows, 0);
    data_ = Reallocated(this, data_, nrColumns_, nrRows_, NrColumns, NrRows);
    nrColumns_ = NrColumns;
    nrRows_ = NrRows;
    Changed();
    return true;
}

// 1-based; reads out of range give 0. Example: with 3 rows, (2, 3) is at index 1 × 3 + 2 = 5.
double TMatrix::GetElem(int Column, int Row) const {
    if (Column < 1 || Column > nrColumns_ || Row < 1 || Row > nrRows_) return 0.0;
    return data_[static_cast<std::size_t>(Column - 1) * static_cast<std::size_t>(nrRows_) +
                 static_cast<std::size_t>(Row - 1)];
}

void TMatrix::SetElem(int Column, int Row, double Value) {
    // Writes out of range are dropped without notification.
    if (Column < 1 || Column > nrColumns_ || Row < 1 || Row > nrRows_) return;
    data_[static_cast<std::size_t>(Column - 1) * static_cast<std::size_t>(nrRows_) +
          static_cast<std::size_t>(Row - 1)] = Value;
    Changed();
}

void TMatrix::MinMax(int LoCol, int LoRow, int HiCol, int HiRow, double& Min, double& Max) const {
    // An empty matrix returns these starting values, Min above Max.
    Min = 1.7e38;
    Max = -1.7e38;
    if (data_.empty()) return;
    // Corners are clamped into the matrix and then put in order: LoCol 5 and HiCol 0 on 3 columns
    // become 3 and 1, then 1..3.
    LoCol = std::clamp(LoCol, 1, nrColumns_);
    HiCol = std::clamp(HiCol, 1, nrColumns_);
    LoRow = std::clamp(LoRow, 1, nrRows_);
    HiRow = std::clamp(HiRow, 1, nrRows_);
    if (LoCol > HiCol) std::swap(LoCol, HiCol);
    if (LoRow > HiRow) std::swap(LoRow, HiRow);
    for (int c = LoCol; c <= HiCol; ++c)
        for (int r = LoRow; r <= HiRow; ++r) {
            const double v = GetElem(c, r);
            if (v < Min) Min = v;
            if (v > Max) Max = v;
        }
}

// ---------------------------------------------------------------------------------------------
// TIntMatrix

namespace {
// The entry capacity grows by this many entries at a time.
constexpr std::size_t SparseGrowth = 64;

// Entries are kept sorted by column, then row; this is the order's less-than.
bool Below(const TIntMatrix::TEntry& e, int column, int row) {
    return e.Column < column || (e.Column == column && e.Row < row);
}
} // namespace

VCL_REGISTER_CLASS(TIntMatrix) {
    b.Int("NrOfColumns", &TIntMatrix::GetNrOfColumns, &TIntMatrix::SetNrOfColumns, 1)
        .Int("NrOfRows", &TIntMatrix::GetNrOfRows, &TIntMatrix::SetNrOfRows, 1)
        .String("DataID", &TIntMatrix::GetDataID, &TIntMatrix::SetDataID, "")
        .Event("OnChange", &TIntMatrix::OnChange)
        .Event("OnSortExchange", &TIntMatrix::OnSortExchange);
}

TIntMatrix::TIntMatrix(TComponent* owner) : TComponent(owner) {
    Resize(1, 1);
}

TIntMatrix::~TIntMatrix() = default;

void TIntMatrix::Changed() {
    if (OnChange) OnChange(this);
}

void TIntMatrix::SetNrOfColumns(int v) {
    Resize(std::max(v, 1), nrRows_);
}

void TIntMatrix::SetNrOfRows(int v) {
    Resize(nrColumns_, std::max(v, 1));
}

// Switching only happens while the matrix holds nothing: no entries when sparse, or all zeros when
// dense. It returns false otherwise and true when already in the requested mode.
bool TIntMatrix::SetSparse(bool on) {
    if (on == sparse_) return true;
    const bool empty =
        sparse_ ? entries_.empty() : std::all_of(data_.begin(), data_.end(), [](int v) { return v == 0; });
    if (!empty) return false;
    if (on) {
        sparse_ = true;
        data_.clear();
        data_.shrink_to_fit();
        // The min/max fields are the bounding box of the stored entries; GetElem uses it to skip
        // the search.
        minCol_ = maxCol_ = minRow_ = maxRow_ = 0;
    } else {
        // The dense array is made before anything changes: a refused one leaves the matrix sparse.
        std::vector<int> dense =
            Reallocated<int>(this, {}, 0, 0, std::max(nrColumns_, 1), std::max(nrRows_, 1));
        sparse_ = false;
        data_.swap(dense);
        nrColumns_ = std::max(nrColumns_, 1);
        nrRows_ = std::max(nrRows_, 1);
        entries_ = {};
        capacity_ = 0;
    }
    return true;
}

bool TIntMatrix::Resize(int NrColumns, int NrRows) {
    // In sparse mode the size is taken as given, entries beyond it are dropped and the box is
    // clipped; this returns false and does not notify.
    if (sparse_) {
        nrColumns_ = NrColumns;
        nrRows_ = NrRows;
        maxCol_ = std::min(maxCol_, NrColumns);
        maxRow_ = std::min(maxRow_, NrRows);
        minCol_ = std::min(minCol_, maxCol_);
        minRow_ = std::min(minRow_, maxRow_);
        std::erase_if(entries_, [&](const TEntry& e) { return e.Column > NrColumns || e.Row > NrRows; });
        return false;
    }
    if (NrColumns == nrColumns_ && NrRows == nrRows_) return false;
    // When dense, the same size or a dimension below 1 changes nothing and returns false.
    if (NrColumns < 1 || NrRows < 1) return false;
    data_ = Reallocated(this, data_, nrColumns_, nrRows_, NrColumns, NrRows);
    nrColumns_ = NrColumns;
    nrRows_ = NrRows;
    Changed();
    return true;
}

std::size_t TIntMatrix::SparseSearch(int Column, int Row) const {
    // Lower-bound binary search, capped at the last index; it needs at least one entry. With
    // entries (1,1), (1,3), (2,2): key (1,2) gives 1, and key (3,1) gives 2, whose entry is below
    // the key.
    std::size_t lo = 0, hi = entries_.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (Below(entries_[mid], Column, Row))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int TIntMatrix::GetElem(int Column, int Row) const {
    if (!sparse_) {
        if (Column < 1 || Column > nrColumns_ || Row < 1 || Row > nrRows_) return 0;
        return data_[static_cast<std::size_t>(Column - 1) * static_cast<std::size_t>(nrRows_) +
                     static_cast<std::size_t>(Row - 1)];
    }
    if (entries_.empty() || Column < minCol_ || Column > maxCol_ || Row < minRow_ || Row > maxRow_) return 0;
    const TEntry& e = entries_[SparseSearch(Column, Row)];
    // Only an exact match yields its value; any other position means the element is absent, which
    // reads as 0.
    return e.Column == Column && e.Row == Row ? e.Value : 0;
}

void TIntMatrix::SetElem(int Column, int Row, int Value) {
    if (!sparse_) {
        if (Column < 1 || Column > nrColumns_ || Row < 1 || Row > nrRows_) return;
        data_[static_cast<std::size_t>(Column - 1) * static_cast<std::size_t>(nrRows_) +
              static_cast<std::size_t>(Row - 1)] = Value;
        Changed();
        return;
    }
    // Sparse writes have no upper bound; a value of 0 is stored as an entry too.
    if (Column < 1 || Row < 1) return;
    std::size_t place = 0;
    if (!entries_.empty()) {
        place = SparseSearch(Column, Row);
        TEntry& e = entries_[place];
        if (e.Column == Column && e.Row == Row) {
            e.Value = Value;
            Changed();
            return;
        }
        // The search never points past the last entry: a key above every entry goes after it.
        if (Below(e, Column, Row)) ++place;
    }
    // Example: at 64 entries, the 65th reserves 128 after the same checks as the dense arrays.
    if (entries_.size() + 1 > capacity_) {
        const std::size_t grown = capacity_ + SparseGrowth;
        CheckAllocation(this, grown, sizeof(TEntry));
        try {
            entries_.reserve(grown);
        } catch (const std::bad_alloc&) {
            NotEnoughMemory(this);
        }
        capacity_ = grown;
    }
    const bool first = entries_.empty();
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(place), TEntry{Column, Row, Value});
    // The first entry sets the box to its own position; later ones only widen it.
    minCol_ = first ? Column : std::min(minCol_, Column);
    maxCol_ = first ? Column : std::max(maxCol_, Column);
    minRow_ = first ? Row : std::min(minRow_, Row);
    maxRow_ = first ? Row : std::max(maxRow_, Row);
    // The size then follows the box: the largest column and row stored.
    nrColumns_ = maxCol_;
    nrRows_ = maxRow_;
    Changed();
}
