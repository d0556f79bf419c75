// Global memory blocks and the COM-style stream over one.
#include "gdiplus/ComStream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace {

// The bytes of one global block, and the count of GlobalLock calls not yet matched by
// GlobalUnlock.
struct TGlobalBlock {
    std::vector<unsigned char> Bytes;
    int Locks = 0;
};

// Known blocks, so a stray or freed handle is refused instead of used.
struct TBlockTable {
    // The mutex guards only the set of handles; it does not guard any block's bytes or lock count.
    std::mutex Lock;
    std::set<TGlobalBlock*> Blocks;
};

// The table is created on first use, and all the global-memory functions share it.
TBlockTable& Table() {
    static TBlockTable table;
    return table;
}

// Gives null for a handle that GlobalAlloc never returned or that GlobalFree has already removed.
TGlobalBlock* BlockOf(HGLOBAL handle) {
    auto* b = static_cast<TGlobalBlock*>(handle);
    auto& t = Table();
    std::lock_guard<std::mutex> guard(t.Lock);
    return t.Blocks.count(b) ? b : nullptr;
}

class THGlobalStream final : public IStream {
public:
    // The reference count starts at 1, so the creator holds the first reference.
    THGlobalStream(TGlobalBlock* block, bool deleteOnRelease) : Block(block), Owns(deleteOnRelease) {}

    ULONG AddRef() override { return ++Refs; }

    // The count is read into left before delete this, so no member is touched afterwards; an
    // owning stream hands its block to GlobalFree, which ignores a handle that is already freed.
    ULONG Release() override {
        ULONG left = --Refs;
        if (left == 0) {
            if (Owns) GlobalFree(Block);
            delete this;
        }
        return left;
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        if (!buffer && count) return E_POINTER;
        std::size_t size = Block->Bytes.size();
        // Seek may leave Position past the end, and then nothing is read. Example: with 10 bytes,
        // Position 8 and count 5, n is 2, Position becomes 10 and the result is S_FALSE.
        std::size_t n = Position < size ? std::min<std::size_t>(count, size - Position) : 0;
        if (n) std::memcpy(buffer, Block->Bytes.data() + Position, n);
        Position += n;
        if (read) *read = static_cast<ULONG>(n);
        return n == count ? S_OK : S_FALSE;
    }

    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
        if (!buffer && count) return E_POINTER;
        // Writing past the end grows the block and zero-fills any gap. Example: with 10 bytes,
        // Position 12 and count 3, the block is resized to 15 and bytes 10 and 11 are zero.
        std::size_t end = Position + count;
        try {
            if (end > Block->Bytes.size()) Block->Bytes.resize(end);
        } catch (const std::bad_alloc&) {
            if (written) *written = 0;
            return E_OUTOFMEMORY;
        }
        if (count) std::memcpy(Block->Bytes.data() + Position, buffer, count);
        Position = end;
        if (written) *written = count;
        return S_OK;
    }

    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override {
        std::int64_t base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = static_cast<std::int64_t>(Position);
        else if (origin == STREAM_SEEK_END)
            base = static_cast<std::int64_t>(Block->Bytes.size());
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        std::int64_t to = base + move;
        // Only a negative target is refused; a target beyond the end is kept. Example:
        // STREAM_SEEK_END with move -4 on 10 bytes gives 6.
        if (to < 0) return STG_E_INVALIDFUNCTION;
        Position = static_cast<std::size_t>(to);
        if (newPosition) *newPosition = Position;
        return S_OK;
    }

    // Position is left as it is, so after a shrink it may lie past the end, where Read returns no
    // bytes.
    HRESULT SetSize(std::uint64_t size) override {
        try {
            Block->Bytes.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::length_error&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    TGlobalBlock* Block;
    bool Owns;
    ULONG Refs = 1;
    std::size_t Position = 0;
};

} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
    auto* b = new (std::nothrow) TGlobalBlock;
    if (!b) return nullptr;
    try {
        b->Bytes.assign(bytes, 0); // always zeroed, so GMEM_ZEROINIT holds either way
    } catch (const std::exception&) {
        // The block is not yet in the table, so it is deleted here directly.
        delete b;
        return nullptr;
    }
    auto& t = Table();
    std::lock_guard<std::mutex> guard(t.Lock);
    t.Blocks.insert(b);
    return b;
}

void* GlobalLock(HGLOBAL block) {
    TGlobalBlock* b = BlockOf(block);
    if (!b) return nullptr;
    ++b->Locks;
    // For an empty block the block's own address is returned, so a known handle always yields a
    // non-null pointer.
    return b->Bytes.empty() ? static_cast<void*>(b) : b->Bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
    TGlobalBlock* b = BlockOf(block);
    if (!b || b->Locks == 0) return FALSE;
    // Returns TRUE while locks remain, and FALSE once the count reaches zero or for an unknown or
    // unlocked handle.
    return --b->Locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) {
    TGlobalBlock* b = BlockOf(block);
    return b ? b->Bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    auto* b = static_cast<TGlobalBlock*>(block);
    {
        auto& t = Table();
        std::lock_guard<std::mutex> guard(t.Lock);
        // The handle is removed under the lock and deleted after it is released; an unknown handle
        // comes back unchanged.
        if (!t.Blocks.erase(b)) return block;
    }
    delete b;
    return nullptr;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream) {
    if (!stream) return E_INVALIDARG;
    *stream = nullptr;
    // A null block gets a new empty block, which the stream frees on its last Release only when
    // deleteOnRelease is set.
    if (!block) {
        block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!block) return E_OUTOFMEMORY;
    }
    TGlobalBlock* b = BlockOf(block);
    if (!b) return E_INVALIDARG;
    auto* s = new (std::nothrow) THGlobalStream(b, deleteOnRelease != FALSE);
    if (!s) return E_OUTOFMEMORY;
    *stream = s;
    return S_OK;
}
