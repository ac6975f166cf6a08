// The ordered parallel map: items of random sizes, written in random pieces
// after random delays, must come out whole and in order, with any number of
// workers, slots and blocks; a stop comes out at its item's turn, after the
// bytes before it and nothing after it; a stop on the caller's side ends the
// passing on; a single item far larger than the pool goes through the pool;
// blocks the caller keeps stay untouched until it gives them back, and the
// map still never stalls.
#include "util/ordered_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

struct TestItem {
    int id = 0;
    bool transform = true;
    std::size_t size = 0;       // bytes the item writes
    std::size_t piece = 1;      // in pieces of at most this size
    int delayUs = 0;            // a sleep of up to this before each piece
    std::size_t stopAt = kNever;  // throws ItemStop after that many bytes
};

struct ItemStop {
    int id;
};
struct CallerStop {};

// The bytes of an item: its own pattern, so that a misplaced piece shows.
char ByteOf(int id, std::size_t k) { return static_cast<char>('!' + (id * 7 + k) % 90); }

// What a single thread would pass on for the items in order: every item's
// bytes, up to and including the stopping item's bytes before its stop.
std::string Serial(const std::vector<TestItem>& items) {
    std::string s;
    for (const TestItem& item : items) {
        if (!item.transform) {
            s += "<" + std::to_string(item.id) + ">";
            continue;
        }
        for (std::size_t k = 0; k < std::min(item.size, item.stopAt); ++k) s += ByteOf(item.id, k);
        if (item.stopAt != kNever) break;
    }
    return s;
}

class TestStage : public util::OrderedStage {
public:
    explicit TestStage(std::size_t slots) : items_(slots) {}

    TestItem& item(std::size_t slot) { return items_[slot]; }

    void Transform(int worker, std::size_t slot, util::BlockOutput& out) override {
        EXPECT_NE(std::this_thread::get_id(), caller_);
        EXPECT_GE(worker, 0);
        const TestItem item = items_[slot];
        std::minstd_rand random(static_cast<unsigned>(item.id * 2654435761u));
        std::string piece;
        for (std::size_t k = 0; k < item.size;) {
            if (item.delayUs > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(random() % (item.delayUs + 1)));
            }
            const std::size_t n = std::min<std::size_t>(item.size - k, 1 + random() % item.piece);
            piece.clear();
            for (std::size_t i = 0; i < n; ++i) {
                if (k + i == item.stopAt) {
                    out.Write(piece.data(), piece.size());
                    throw ItemStop{item.id};
                }
                piece += ByteOf(item.id, k + i);
            }
            out.Write(piece.data(), piece.size());
            k += n;
        }
        if (item.stopAt != kNever) throw ItemStop{item.id};
    }

    void Pass(std::size_t slot, const char* data, std::size_t size) override {
        EXPECT_EQ(std::this_thread::get_id(), caller_);
        EXPECT_TRUE(items_[slot].transform);
        EXPECT_GT(size, 0u);
        blocksSeen.insert(data);
        if (keeper != nullptr) Keep(data, size);
        if (passed.size() + size > callerStopAfter) {
            passed.append(data, callerStopAfter - passed.size());
            throw CallerStop();
        }
        passed.append(data, size);
    }

    void Passed(std::size_t slot) override {
        EXPECT_EQ(std::this_thread::get_id(), caller_);
        const TestItem& item = items_[slot];
        if (!item.transform) passed += "<" + std::to_string(item.id) + ">";
        passedIds.push_back(item.id);
    }

    // With keeper: every other block passed is kept, up to as many as the
    // map allows, and the kept ones are given back a random number at a
    // time, each checked to hold still what it held when it was passed.
    void Keep(const char* data, std::size_t size) {
        if (keepTurn_++ % 2 == 0) {
            const bool allowed = kept_.size() < keptMost;
            EXPECT_EQ(keeper->CanKeep(), allowed);
            if (allowed) {
                keeper->KeepPassed(keepTurn_);
                kept_.push_back({data, std::string(data, size)});
                keptTurn_.push_back(keepTurn_);
            }
            mostKept = std::max(mostKept, kept_.size());
        }
        if (keepTurn_ % 5 == 0) ReleaseKept(keepTurn_ % 3 == 0 ? kept_.size() : 1);
    }
    void ReleaseKept(std::size_t count) {
        count = std::min(count, kept_.size());
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(std::string(kept_[i].first, kept_[i].second.size()), kept_[i].second);
        }
        // Tagged with the turn when kept: all up to the count-th.
        if (count > 0) keeper->ReleaseKept(count == kept_.size() ? ~std::uint64_t{0} : keptTurn_[count]);
        kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(count));
        keptTurn_.erase(keptTurn_.begin(), keptTurn_.begin() + static_cast<std::ptrdiff_t>(count));
    }
    void Unkeep() override { ++unkept; }
    std::size_t KeptCount() const { return kept_.size(); }
    int unkept = 0;
    util::OrderedMap* keeper = nullptr;
    std::size_t keptMost = 0;
    std::size_t mostKept = 0;

    std::string passed;
    std::vector<int> passedIds;
    std::set<const char*> blocksSeen;
    std::size_t callerStopAfter = kNever;

private:
    std::vector<TestItem> items_;
    std::thread::id caller_;
    std::vector<std::pair<const char*, std::string>> kept_;
    std::vector<std::uint64_t> keptTurn_;  // the tag of each
    unsigned keepTurn_ = 0;

    template <typename Body>
    friend void WithinAMinute(TestStage&, Body);
};

// Hands the items over in order and finishes.
void RunItems(util::OrderedMap& map, TestStage& stage, const std::vector<TestItem>& items) {
    for (const TestItem& item : items) {
        stage.item(map.NextSlot()) = item;
        map.Submit(item.transform);
    }
    map.Finish();
}

// A map that never ends is a failure, not a test run that never ends. The
// body is the map's caller.
template <typename Body>
void WithinAMinute(TestStage& stage, Body body) {
    std::packaged_task<void()> task([&] {
        stage.caller_ = std::this_thread::get_id();
        body();
    });
    std::future<void> done = task.get_future();
    std::thread run(std::move(task));
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "the ordered map did not finish within a minute\n");
        std::abort();
    }
    run.join();
    done.get();
}

std::vector<TestItem> RandomItems(unsigned seed, int count, std::size_t maxSize, int delayUs) {
    std::mt19937 random(seed);
    std::vector<TestItem> items;
    for (int id = 0; id < count; ++id) {
        TestItem item;
        item.id = id;
        item.transform = random() % 5 != 0;
        item.size = random() % 3 == 0 ? 0 : random() % (maxSize + 1);
        item.piece = 1 + random() % 700;
        item.delayUs = random() % 4 == 0 ? delayUs : 0;
        items.push_back(item);
    }
    return items;
}

struct Shape {
    const char* name;
    int workers;
    std::size_t slots;
    std::size_t blocks;
    std::size_t blockSize;
};

const Shape kShapes[] = {
    {"one worker", 1, 4, 2, 64},
    {"two workers, blocks of 7 bytes", 2, 8, 3, 7},
    {"three workers, a single block", 3, 6, 1, 50},
    {"eight workers", 8, 32, 16, 256},
    {"eight workers, two slots", 8, 2, 4, 100},
    {"eight workers, one slot", 8, 1, 8, 1000},
};

util::OrderedMapShape MapShape(const Shape& s) {
    util::OrderedMapShape shape;
    shape.workers = s.workers;
    shape.slots = s.slots;
    shape.blocks = s.blocks;
    shape.blockSize = s.blockSize;
    return shape;
}

TEST(OrderedMap, ItemsComeOutInOrderWhateverTheirTimes) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        const std::vector<TestItem> items = RandomItems(static_cast<unsigned>(s.workers * 100 + s.blocks), 300,
                                                        3000, 200);
        TestStage stage(s.slots);
        WithinAMinute(stage, [&] {
            util::OrderedMap map(MapShape(s), stage);
            RunItems(map, stage, items);
        });
        EXPECT_EQ(stage.passed, Serial(items));
        std::vector<int> ids;
        for (const TestItem& item : items) ids.push_back(item.id);
        EXPECT_EQ(stage.passedIds, ids);
        // The pool's own blocks, no others.
        EXPECT_LE(stage.blocksSeen.size(), s.blocks);
    }
}

TEST(OrderedMap, OneItemFarLargerThanThePool) {
    // A giant item after a slow small one, and large ones after it: those
    // behind may fill the pool while the giant's turn comes, and the giant
    // must still stream through the blocks kept for it.
    struct Case {
        const char* name;
        int giantAt;
    };
    const Case cases[] = {{"giant first", 0}, {"giant second", 1}, {"giant after many", 6}};
    for (const Case& c : cases) {
        for (const Shape& s : {Shape{"one worker", 1, 8, 2, 4096}, Shape{"two workers", 2, 8, 3, 4096},
                               Shape{"eight workers", 8, 16, 3, 4096},
                               Shape{"eight workers, one block", 8, 16, 1, 4096}}) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.name);
            std::vector<TestItem> items;
            for (int id = 0; id < 12; ++id) {
                TestItem item;
                item.id = id;
                item.size = id == c.giantAt ? 1000000 : 20000;
                item.piece = 1000;
                item.delayUs = id == 0 && id != c.giantAt ? 2000 : 0;
                items.push_back(item);
            }
            TestStage stage(s.slots);
            WithinAMinute(stage, [&] {
                util::OrderedMap map(MapShape(s), stage);
                RunItems(map, stage, items);
            });
            EXPECT_EQ(stage.passed, Serial(items));
            EXPECT_LE(stage.blocksSeen.size(), s.blocks);
        }
    }
}

TEST(OrderedMap, BlocksTheCallerKeepsStayAsTheyWere) {
    // The caller keeps blocks and gives them back late: a worker must never
    // write into a kept block, and the item in turn must still find a block
    // (a map that stalls ends the test run). Small pools, where the kept
    // blocks are most of them.
    struct KeepShape {
        Shape shape;
        std::size_t kept;
    };
    const KeepShape shapes[] = {
        {{"one worker, two blocks, one kept", 1, 4, 2, 64}, 1},
        {{"two workers, four blocks, three kept", 2, 8, 4, 7}, 3},
        {{"eight workers, eight blocks, five kept", 8, 16, 8, 100}, 5},
        {{"eight workers, one slot, more kept than blocks", 8, 1, 3, 1000}, 9},
    };
    for (const KeepShape& k : shapes) {
        SCOPED_TRACE(k.shape.name);
        const std::vector<TestItem> items = RandomItems(static_cast<unsigned>(k.shape.blocks + k.kept), 300, 3000, 100);
        TestStage stage(k.shape.slots);
        util::OrderedMapShape shape = MapShape(k.shape);
        shape.kept = k.kept;
        stage.keptMost = std::min(k.kept, k.shape.blocks - 1);
        std::size_t keptAtTheEnd = 0;
        WithinAMinute(stage, [&] {
            util::OrderedMap map(shape, stage);
            stage.keeper = &map;
            RunItems(map, stage, items);
            // Half the shapes end the map with blocks kept: the stage is
            // told once, before they go.
            if (k.shape.workers != 8) stage.ReleaseKept(static_cast<std::size_t>(-1));
            keptAtTheEnd = stage.KeptCount();
        });
        EXPECT_EQ(stage.passed, Serial(items));
        EXPECT_EQ(stage.mostKept, stage.keptMost);
        EXPECT_EQ(stage.unkept, keptAtTheEnd > 0 ? 1 : 0);
        if (k.shape.workers == 8) {
            EXPECT_GT(keptAtTheEnd, 0u);
        }
    }
}

TEST(OrderedMap, AStopComesOutAtItsItemsTurn) {
    // Item 40 stops; items after it stop too, some of them sooner: the first
    // in order wins, after every byte before it and its own bytes up to the
    // stop; nothing of the items after it is passed on.
    struct Case {
        const char* name;
        std::size_t stopAt;      // in item 40
        bool laterStopsFirst;  // item 41 stops at once, long before item 40 does
    };
    const Case cases[] = {
        {"before its first byte", 0, false},
        {"in its middle", 2500, false},
        {"at a block's end", 2048, false},
        {"after its last byte", 5000, false},
        {"while a later item stopped long before", 2500, true},
    };
    for (const Case& c : cases) {
        for (int workers : {1, 2, 8}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(workers) + " workers");
            std::vector<TestItem> items = RandomItems(7u + static_cast<unsigned>(workers), 80, 4000, 50);
            for (TestItem& item : items) item.transform = true;
            items[40].size = 5000;
            items[40].piece = 300;
            items[40].stopAt = c.stopAt;
            items[40].delayUs = c.laterStopsFirst ? 300 : 0;
            items[43].stopAt = 100;
            if (c.laterStopsFirst) items[41].stopAt = 0;
            TestStage stage(16);
            util::OrderedMapShape shape;
            shape.workers = workers;
            shape.slots = 16;
            shape.blocks = 4;
            shape.blockSize = 512;
            int stopped = -1;
            WithinAMinute(stage, [&] {
                util::OrderedMap map(shape, stage);
                try {
                    RunItems(map, stage, items);
                } catch (const ItemStop& stop) {
                    stopped = stop.id;
                    // Nothing more comes out.
                    map.Finish();
                    EXPECT_THROW(map.NextSlot(), std::logic_error);
                }
            });
            EXPECT_EQ(stopped, 40);
            EXPECT_EQ(stage.passed, Serial(items));
            ASSERT_EQ(stage.passedIds.size(), 40u);
            EXPECT_EQ(stage.passedIds.back(), 39);
        }
    }
}

TEST(OrderedMap, AStopOnTheCallersSideEndsThePassingOn) {
    // As a full disk stops the writing: the workers may be waiting for
    // blocks, or in the middle of an item; the map still ends at once.
    for (std::size_t stopAfter : {std::size_t{0}, std::size_t{1000}, std::size_t{100000}}) {
        for (int workers : {1, 2, 8}) {
            SCOPED_TRACE(std::to_string(stopAfter) + " bytes, " + std::to_string(workers) + " workers");
            std::vector<TestItem> items = RandomItems(3u, 200, 5000, 20);
            for (TestItem& item : items) item.transform = true;
            TestStage stage(8);
            stage.callerStopAfter = stopAfter;
            util::OrderedMapShape shape;
            shape.workers = workers;
            shape.slots = 8;
            shape.blocks = 2;
            shape.blockSize = 300;
            bool stopped = false;
            WithinAMinute(stage, [&] {
                util::OrderedMap map(shape, stage);
                try {
                    RunItems(map, stage, items);
                } catch (const CallerStop&) {
                    stopped = true;
                    const std::size_t passed = stage.passed.size();
                    map.Finish();
                    EXPECT_EQ(stage.passed.size(), passed);
                }
            });
            EXPECT_TRUE(stopped);
            EXPECT_EQ(stage.passed, Serial(items).substr(0, stopAfter));
        }
    }
}

TEST(OrderedMap, LeftBeforeTheEndItStopsItsWorkers) {
    // The caller leaves (by an exception of its own, say) while workers are
    // in the middle of items and waiting for blocks: the map's end waits for
    // them, and nothing is passed on after the last call.
    for (int workers : {1, 2, 8}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        std::vector<TestItem> items = RandomItems(11u, 30, 100000, 100);
        for (TestItem& item : items) item.transform = true;
        TestStage stage(16);
        util::OrderedMapShape shape;
        shape.workers = workers;
        shape.slots = 16;
        shape.blocks = 3;
        shape.blockSize = 100;
        std::size_t passedAtEnd = 0;
        WithinAMinute(stage, [&] {
            util::OrderedMap map(shape, stage);
            for (const TestItem& item : items) {
                stage.item(map.NextSlot()) = item;
                map.Submit();
            }
            passedAtEnd = stage.passed.size();
        });
        EXPECT_EQ(stage.passed.size(), passedAtEnd);
        EXPECT_EQ(stage.passed, Serial(items).substr(0, passedAtEnd));
    }
}

}  // namespace
