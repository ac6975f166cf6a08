// An ordered parallel map: the caller hands items over one after another,
// worker threads turn each item into bytes, and the caller receives those
// bytes strictly in the items' order, as if it had done all the work itself.
//
// The bytes go through a fixed pool of blocks, so memory stays the same
// whatever the input: a worker copies an item's bytes into blocks taken from
// the pool, full blocks wait in the item's chain, and the caller passes them
// on and returns them to the pool. An item leaves the last free blocks to
// the items before it, one for each of them still to be passed on, so the
// item whose turn it is may always take the last one: however many blocks
// the items after it hold, it can go on, and the caller passes its blocks
// on as they fill, so a single item may produce far more bytes than the
// pool holds.
//
// The caller may keep blocks passed on for a while (KeepPassed), say while
// their bytes wait in an output buffer to be written from where they lie;
// the items after the one in turn then leave that many more free blocks, so
// that the item in turn still always has one.
//
// Whatever an item's work throws (a run-time stop, say) is kept with the
// item's bytes and thrown again to the caller when the item's turn comes,
// after everything before it and the item's own bytes up to the throw have
// been passed on; nothing of the items after it is passed on. What the
// caller's own side throws leaves the map through the call that was made.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace util {

// The number of workers: what setting says (an environment variable's
// value, null where unset: digits alone, from 1 up, at most most), or where
// it says nothing usable, one per core up to most (cores as
// std::thread::hardware_concurrency gives them; 0: unknown, taken as one).
int WorkerCount(const char* setting, unsigned cores, int most);

struct OrderedMapShape {
    int workers = 2;                  // threads that transform the items, at least 1
    std::size_t slots = 16;           // items handed over and not yet passed on, at least 1
    std::size_t blocks = 16;          // blocks in the pool, at least 1
    std::size_t blockSize = 1 << 15;  // bytes of each block, at least 1
    std::size_t kept = 0;             // blocks the caller may keep at a time, fewer than blocks
};

class OrderedMap;

// Where a worker puts the bytes of the item it transforms.
class BlockOutput {
public:
    // Copies the bytes into the item's blocks; waits while the pool has no
    // block for this item.
    void Write(const char* data, std::size_t size);

private:
    friend class OrderedMap;
    BlockOutput(OrderedMap& map, int worker, std::uint64_t sequence)
        : map_(map), worker_(worker), sequence_(sequence) {}

    static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);
    OrderedMap& map_;
    int worker_;
    std::uint64_t sequence_;
    std::size_t block_ = kNoBlock;  // the block being filled
    char* data_ = nullptr;
    std::size_t used_ = 0;
};

// What the map works for. The items themselves are the stage's: it keeps
// one per slot, and the map names the slot.
class OrderedStage {
public:
    // On worker number worker (0 to workers - 1): the item in slot turned
    // into bytes written to out. May throw; see above.
    virtual void Transform(int worker, std::size_t slot, BlockOutput& out) = 0;
    // On the caller, in order: the next bytes of the item in slot.
    virtual void Pass(std::size_t slot, const char* data, std::size_t size) = 0;
    // On the caller, in order: the item in slot is passed on whole; its slot
    // may be filled again after this.
    virtual void Passed(std::size_t slot) = 0;
    // On the caller, as the map ends while the caller keeps blocks
    // (KeepPassed): their bytes go with the map, so whatever still needs them
    // must copy them now.
    virtual void Unkeep() {}

protected:
    ~OrderedStage() = default;
};

class OrderedMap {
public:
    // Starts the workers. The stage must outlive the map.
    OrderedMap(const OrderedMapShape& shape, OrderedStage& stage);
    // Stops the workers, dropping what is not passed on yet.
    ~OrderedMap();
    OrderedMap(const OrderedMap&) = delete;
    OrderedMap& operator=(const OrderedMap&) = delete;

    // The caller's side, one call after another. Once one of them has
    // thrown, nothing more is passed on: Submit and Finish then do nothing,
    // and NextSlot throws std::logic_error.
    //
    // The slot for the next item, once one is free; until then, and before,
    // passes on whatever is ready in turn.
    std::size_t NextSlot();
    // Hands the item put into NextSlot()'s slot over: to a worker, or, with
    // transform false, as an item without bytes of its own (its Passed()
    // comes in its turn).
    void Submit(bool transform = true);
    // Passes everything on, waiting for the workers as needed.
    void Finish();
    // Whether the caller may keep one more block (fewer kept than the shape
    // allows).
    bool CanKeep() const { return kept_.size() < keptMost_; }
    // Within the stage's Pass, where CanKeep(): the block just passed stays
    // as it is, out of the pool, until ReleaseKept gives it back; tag is the
    // caller's own mark of it, growing from block to block.
    void KeepPassed(std::uint64_t tag);
    // The kept blocks tagged below before back into the pool.
    void ReleaseKept(std::uint64_t before);

private:
    friend class BlockOutput;
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t used = 0;
        std::size_t next = BlockOutput::kNoBlock;
    };
    struct Slot {
        std::size_t first = BlockOutput::kNoBlock;  // the chain of full blocks, in order
        std::size_t last = BlockOutput::kNoBlock;
        bool transform = false;
        bool done = false;
        std::exception_ptr error;
    };
    // A worker waiting for a block, which it is handed directly. The wake
    // is the worker's own, which outlives the wait: it can be woken after
    // the lock is let go, so that it does not run into the lock at once.
    struct BlockWaiter {
        std::uint64_t sequence;
        std::size_t block;
        std::condition_variable* wake;
    };
    // Waiters handed a block under the lock, to be woken once it is let go.
    using Wakes = std::vector<std::condition_variable*>;
    static void WakeAll(Wakes& wakes);
    // Thrown to a worker that waits for a block while the map stops.
    struct Stopping {};

    void Work(int worker);
    // Passes on what is ready in turn until enough() holds with nothing
    // ready, waiting for the workers in between.
    template <typename Enough>
    void PassUntil(Enough enough);
    // For BlockOutput: a block for the item of that sequence number, and the
    // hand-over of a full block.
    std::size_t TakeBlock(int worker, std::uint64_t sequence);
    void HandOver(std::uint64_t sequence, std::size_t block, std::size_t used);
    // Under the lock: a block at the end of the item's chain.
    void Chain(std::uint64_t sequence, std::size_t block, std::size_t used);
    // Under the lock: a block back into the pool, and free blocks to the
    // waiters that may have them, the earliest item first.
    void FreeBlock(std::size_t block, Wakes& wakes);
    void GiveBlocks(Wakes& wakes);
    // The free blocks an item may not take: one for each item before it
    // that is not passed on yet. The nearer its turn, the more an item may
    // take, and the item in turn may take the last one: whatever the items
    // after it hold, it can go on, its blocks coming back as the caller
    // passes them on.
    std::size_t KeptFrom(std::uint64_t sequence) const {
        const std::uint64_t reserve = sequence - passed_ + (sequence > passed_ ? keptMost_ : 0);
        return static_cast<std::size_t>(std::min<std::uint64_t>(reserve, blocks_.size()));
    }
    void Stop();

    OrderedStage& stage_;
    const std::size_t blockSize_;
    std::size_t keptMost_ = 0;
    // The caller's alone: the blocks it keeps with their tags, longest kept
    // first, and its wish to keep the block being passed.
    struct Kept {
        std::size_t block;
        std::uint64_t tag;
    };
    std::deque<Kept> kept_;
    bool keepPassed_ = false;
    std::uint64_t keepTag_ = 0;
    std::mutex mutex_;
    std::condition_variable itemsWake_;   // idle workers: an item to take, or the stop
    std::condition_variable callerWake_;  // the caller: the item in turn has a block or its end
    std::vector<Block> blocks_;
    std::vector<std::size_t> free_;
    std::vector<BlockWaiter*> waiters_;
    std::vector<std::unique_ptr<std::condition_variable>> blockWakes_;  // one for each worker
    Wakes callerWakes_;  // the caller's, for PassUntil
    std::vector<Slot> slots_;
    // Sequence numbers of items: the one in turn, the next to hand over, the
    // next a worker takes.
    std::uint64_t passed_ = 0;
    std::uint64_t submitted_ = 0;
    std::uint64_t taken_ = 0;
    bool callerWaiting_ = false;
    bool failed_ = false;  // a call of the caller's has thrown
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

class OutputBuffer;

// For a stage's Pass into out: the kept blocks written out by now go back
// to the map, then the block's bytes go into out from where they lie where
// the map lets the caller keep one more (a block of at least least bytes),
// else copied. A stage that passes on so tells the map's end (Unkeep) to
// out.CopyShared().
void PassOn(OrderedMap& map, OutputBuffer& out, const char* data, std::size_t size,
            std::size_t least = std::size_t{1} << 12);

}  // namespace util
