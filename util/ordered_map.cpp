/*
 * Runs items through a stage's Transform on several threads and passes their output on in the
 * order of submission. The caller's thread repeats NextSlot, filling the slot and Submit, then
 * calls Finish; Pass and Passed run on that thread, inside NextSlot and Finish. Workers write
 * through BlockOutput into blocks from a fixed pool, which are chained to the item's slot and
 * return to the pool once passed on. One mutex guards the counters, slots, free blocks and
 * waiters, and is let go around the stage's calls. An exception from an item or from the stage
 * ends the passing on for good.
 */
#include "util/ordered_map.h"

#include "platform/platform.h"
#include "util/text_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace util {

int WorkerCount(const char* setting, unsigned cores, int most) {
    if (setting != nullptr) {
        int n = 0;
        const char* p = setting;
        // Capped at most + 1 in each step, so a long row of digits cannot overflow: with most 8,
        // "999" stays at 9 and gives 8. An empty setting, "0" or "4x" is ignored and the cores
        // decide.
        for (; *p >= '0' && *p <= '9'; ++p) n = std::min(n * 10 + (*p - '0'), most + 1);
        if (p != setting && *p == '\0' && n >= 1) return std::min(n, most);
    }
    // The standard library reports 0 cores when it cannot tell.
    if (cores == 0) return 1;
    return cores < static_cast<unsigned>(most) ? static_cast<int>(cores) : most;
}

void BlockOutput::Write(const char* data, std::size_t size) {
    while (size > 0) {
        // A block is taken only when there are bytes for it, so an item without output needs none.
        // With blocks of 4 bytes, a write of 10 hands over two full ones and leaves 2 bytes in a
        // third, which Work chains at the end.
        if (block_ == kNoBlock) {
            block_ = map_.TakeBlock(worker_, sequence_);
            data_ = map_.blocks_[block_].data.get();
            used_ = 0;
        }
        const std::size_t n = std::min(size, map_.blockSize_ - used_);
        // Done without the lock: until it is handed over, the block belongs to this worker alone.
        std::memcpy(data_ + used_, data, n);
        used_ += n;
        data += n;
        size -= n;
        if (used_ == map_.blockSize_) {
            // Full: to the caller at once, which may be waiting for it.
            map_.HandOver(sequence_, block_, used_);
            block_ = kNoBlock;
        }
    }
}

OrderedMap::OrderedMap(const OrderedMapShape& shape, OrderedStage& stage)
    : stage_(stage), blockSize_(std::max<std::size_t>(shape.blockSize, 1)) {
    // The lower bounds of 1 matter: no slots would mean a division by zero in the slot numbers,
    // and a block size of 0 would keep Write looping forever.
    blocks_.resize(std::max<std::size_t>(shape.blocks, 1));
    // At least one block can never be kept, so the pool is not used up by kept blocks.
    keptMost_ = std::min(shape.kept, blocks_.size() - 1);
    for (std::size_t i = blocks_.size(); i-- > 0;) {
        blocks_[i].data.reset(new char[blockSize_]);
        free_.push_back(i);
    }
    slots_.resize(std::max<std::size_t>(shape.slots, 1));
    const int workers = std::max(shape.workers, 1);
    for (int i = 0; i < workers; ++i) blockWakes_.push_back(std::make_unique<std::condition_variable>());
    callerWakes_.reserve(static_cast<std::size_t>(workers));
    threads_.reserve(static_cast<std::size_t>(workers));
    try {
        platform::StartThreadsWithoutInterrupts([&] {
            for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Work(i); });
        });
    } catch (...) {
        // The destructor does not run for a constructor that throws, and destroying a thread not
        // yet joined would end the program.
        Stop();
        throw;
    }
}

OrderedMap::~OrderedMap() {
    Stop();
    // Told while the kept blocks' memory still exists, since the members are destroyed only after
    // this body. The stage must therefore outlive the map.
    if (!kept_.empty()) stage_.Unkeep();
}

void OrderedMap::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so that a worker about to wait cannot miss it. A Transform under way
        // is not cut short, except where it asks for a block: TakeBlock then throws Stopping.
        stopping_ = true;
        for (BlockWaiter* waiter : waiters_) waiter->wake->notify_one();
    }
    itemsWake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

// Called with the lock let go, so that a woken thread does not run straight into it.
void OrderedMap::WakeAll(Wakes& wakes) {
    for (std::condition_variable* wake : wakes) wake->notify_one();
    wakes.clear();
}

std::size_t OrderedMap::TakeBlock(int worker, std::uint64_t sequence) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) throw Stopping();
    // KeptFrom gives the number of free blocks held back from this item: where it is 1, one free
    // block is not enough and two are.
    if (free_.size() > KeptFrom(sequence)) {
        const std::size_t block = free_.back();
        free_.pop_back();
        return block;
    }
    // Lives on this worker's stack while waiters_ points to it, so it must be off the list before
    // this method ends. GiveBlocks removes it when it hands over a block; on a stop it is removed
    // here.
    BlockWaiter me{sequence, BlockOutput::kNoBlock, blockWakes_[static_cast<std::size_t>(worker)].get()};
    waiters_.push_back(&me);
    me.wake->wait(lock, [&] { return me.block != BlockOutput::kNoBlock || stopping_; });
    // A block already given counts even during a stop: the entry is then off the list, and erasing
    // it again would be an error.
    if (me.block == BlockOutput::kNoBlock) {
        waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &me));
        throw Stopping();
    }
    return me.block;
}

void OrderedMap::FreeBlock(std::size_t block, Wakes& wakes) {
    free_.push_back(block);
    GiveBlocks(wakes);
}

// Needs the lock. The earliest item is served first because output is passed on in order: later
// items holding the blocks could not give them back before it is through.
void OrderedMap::GiveBlocks(Wakes& wakes) {
    while (!waiters_.empty()) {
        // Where the earliest may not have one, no later one may either.
        const auto first = std::min_element(waiters_.begin(), waiters_.end(),
                                            [](const BlockWaiter* a, const BlockWaiter* b) {
                                                return a->sequence < b->sequence;
                                            });
        if (free_.size() <= KeptFrom((*first)->sequence)) return;
        (*first)->block = free_.back();
        free_.pop_back();
        wakes.push_back((*first)->wake);
        waiters_.erase(first);
    }
}

void OrderedMap::Chain(std::uint64_t sequence, std::size_t block, std::size_t used) {
    Slot& slot = slots_[sequence % slots_.size()];
    blocks_[block].used = used;
    blocks_[block].next = BlockOutput::kNoBlock;
    // An empty chain is known by last alone, so PassUntil resets last when it takes off the final
    // block.
    if (slot.last == BlockOutput::kNoBlock) {
        slot.first = block;
    } else {
        blocks_[slot.last].next = block;
    }
    slot.last = block;
}

void OrderedMap::HandOver(std::uint64_t sequence, std::size_t block, std::size_t used) {
    std::unique_lock<std::mutex> lock(mutex_);
    Chain(sequence, block, used);
    // Only the item in turn can be passed on, so output of a later one lets the caller sleep.
    const bool wakeCaller = sequence == passed_ && callerWaiting_;
    lock.unlock();
    if (wakeCaller) callerWake_.notify_one();
}

void OrderedMap::Work(int worker) {
    Wakes wakes;
    wakes.reserve(blockWakes_.size());
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Items before the one in turn are passed on, and those without work
        // of their own are done already.
        if (taken_ < passed_) taken_ = passed_;
        while (taken_ < submitted_ && !slots_[taken_ % slots_.size()].transform) ++taken_;
        if (stopping_) return;
        if (taken_ == submitted_) {
            // Needs no condition of its own: the loop tests everything again after any wake.
            itemsWake_.wait(lock);
            continue;
        }
        const std::uint64_t sequence = taken_++;
        const std::size_t slot = sequence % slots_.size();
        lock.unlock();
        BlockOutput out(*this, worker, sequence);
        std::exception_ptr error;
        try {
            stage_.Transform(worker, slot, out);
        } catch (const Stopping&) {
            // The item stays unfinished, which is fine as nothing is passed on after a stop.
            return;
        } catch (...) {
            // Kept in the slot and thrown on the caller's thread when the item's turn comes, after
            // the output it had already written.
            error = std::current_exception();
        }
        // The last block and the end together: one wake of the caller.
        lock.lock();
        if (out.block_ != BlockOutput::kNoBlock) {
            if (out.used_ > 0) {
                Chain(sequence, out.block_, out.used_);
            } else {
                FreeBlock(out.block_, wakes);
            }
        }
        slots_[slot].error = error;
        slots_[slot].done = true;
        const bool wakeCaller = sequence == passed_ && callerWaiting_;
        if (wakeCaller || !wakes.empty()) {
            lock.unlock();
            if (wakeCaller) callerWake_.notify_one();
            WakeAll(wakes);
            lock.lock();
        }
    }
}

// Passes on all that is ready for the item in turn and asks enough() only when nothing is, always
// under the lock. Otherwise it sleeps until a worker has output for that item or finishes it.
template <typename Enough>
void OrderedMap::PassUntil(Enough enough) {
    // Declared before the lock: on every way out, also by an exception, the
    // workers handed a block are woken after the lock is let go.
    struct WakeOnExit {
        Wakes& wakes;
        ~WakeOnExit() { WakeAll(wakes); }
    } wakeOnExit{callerWakes_};
    std::unique_lock<std::mutex> lock(mutex_);
    // Whatever leaves here by an exception (an item's stop, or the stage's
    // own) ends the passing on for good.
    struct FailOnThrow {
        bool& failed;
        bool armed = true;
        ~FailOnThrow() {
            if (armed) failed = true;
        }
    } fail{failed_};
    for (;;) {
        if (passed_ < submitted_) {
            const std::size_t slotNumber = passed_ % slots_.size();
            Slot& slot = slots_[slotNumber];
            if (slot.first != BlockOutput::kNoBlock) {
                const std::size_t block = slot.first;
                // Taken off the chain before the lock is let go, so that the worker can add
                // further blocks while this one is being passed.
                slot.first = blocks_[block].next;
                if (slot.first == BlockOutput::kNoBlock) slot.last = BlockOutput::kNoBlock;
                lock.unlock();
                WakeAll(callerWakes_);
                stage_.Pass(slotNumber, blocks_[block].data.get(), blocks_[block].used);
                lock.lock();
                // Set by KeepPassed, called by the stage during Pass. The block then stays out of
                // the pool until ReleaseKept.
                if (keepPassed_) {
                    keepPassed_ = false;
                    kept_.push_back({block, keepTag_});
                } else {
                    FreeBlock(block, callerWakes_);
                }
                continue;
            }
            // Reached only with an empty chain, so the end of an item, or its error, comes after
            // all its blocks.
            if (slot.done) {
                if (slot.error) std::rethrow_exception(slot.error);
                lock.unlock();
                WakeAll(callerWakes_);
                stage_.Passed(slotNumber);
                lock.lock();
                // Cleared and counted only after Passed has returned; until then the slot cannot
                // be given out by NextSlot.
                slot = Slot();
                ++passed_;
                // The kept block is now the next item's.
                GiveBlocks(callerWakes_);
                continue;
            }
        }
        if (enough()) {
            fail.armed = false;
            return;
        }
        // Workers that were handed a block must be woken before the caller sleeps, or both sides
        // would wait for each other. The lock was open meanwhile, so the state is looked at
        // afresh.
        if (!callerWakes_.empty()) {
            lock.unlock();
            WakeAll(callerWakes_);
            lock.lock();
            continue;
        }
        callerWaiting_ = true;
        callerWake_.wait(lock);
        callerWaiting_ = false;
    }
}

std::size_t OrderedMap::NextSlot() {
    if (failed_) throw std::logic_error("OrderedMap: NextSlot after a stop");
    // With 4 slots, 6 items submitted and 2 passed, all slots are in use; once a third is passed,
    // slot 6 % 4 = 2 is free again.
    PassUntil([this] { return submitted_ - passed_ < slots_.size(); });
    return static_cast<std::size_t>(submitted_ % slots_.size());
}

void OrderedMap::Submit(bool transform) {
    if (failed_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot& slot = slots_[submitted_ % slots_.size()];
        slot = Slot();
        slot.transform = transform;
        // An item without work is done at once: no worker takes it, and it gets Passed in its turn
        // without any Pass.
        slot.done = !transform;
        ++submitted_;
    }
    if (transform) itemsWake_.notify_one();
}

void OrderedMap::Finish() {
    // After a failure the exception has already reached the caller, so there is nothing left to
    // wait for.
    if (failed_) return;
    PassUntil([this] { return passed_ == submitted_; });
}

void OrderedMap::KeepPassed(std::uint64_t tag) {
    if (!CanKeep()) throw std::logic_error("OrderedMap: more blocks kept than the shape allows");
    keepPassed_ = true;
    keepTag_ = tag;
}

void OrderedMap::ReleaseKept(std::uint64_t before) {
    // Tags are expected in rising order, so the front is the oldest: with tags 3, 3, 5 and before
    // 5, two blocks go. The mutex is taken below, which works from within Pass only because
    // PassUntil has let it go.
    if (kept_.empty() || kept_.front().tag >= before) return;
    Wakes wakes;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!kept_.empty() && kept_.front().tag < before) {
            FreeBlock(kept_.front().block, wakes);
            kept_.pop_front();
        }
    }
    WakeAll(wakes);
}

void PassOn(OrderedMap& map, OutputBuffer& out, const char* data, std::size_t size, std::size_t least) {
    // Releasing comes first, as it may make the room that CanKeep asks about.
    map.ReleaseKept(out.WriteOuts());
    if (size >= least && map.CanKeep()) {
        out.AppendShared(std::string_view(data, size));
        // The tag is read after the append. A block tagged 7 is released once WriteOuts() gives 8
        // or more, so it stays in place while the buffer still refers to it.
        map.KeepPassed(out.WriteOuts());
    } else {
        out.Append(std::string_view(data, size));
    }
}

}  // namespace util
