#include "world/object_list.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct thing {
    int id = 0;
    std::shared_ptr<thing> other; // like a ship's enemy: may form cycles
    void left_list() { other.reset(); }
};
using list = object_list<thing>;

std::shared_ptr<thing> add(list& l, int id) {
    auto t = objects::make<thing>();
    t->id = id;
    l.append(t);
    return t;
}

std::vector<int> ids(const list& l) {
    std::vector<int> out;
    l.for_each([&](const std::shared_ptr<thing>& t) { out.push_back(t->id); });
    return out;
}

// Runs one pass over the list, doing `body` for each visited entry, and returns
// the ids in the order they were visited.
template <class F> std::vector<int> visit(list& l, F body) {
    std::vector<int> seen;
    l.pass([&](const std::shared_ptr<thing>& t) {
        seen.push_back(t->id);
        body(*t);
    });
    return seen;
}

TEST(ObjectList, KeepsCreationOrderAndRemovesByIdentityOnce) {
    list l;
    auto a = add(l, 1), b = add(l, 2), c = add(l, 3);
    EXPECT_EQ(ids(l), (std::vector<int>{1, 2, 3}));
    l.remove(b.get());
    l.remove(b.get()); // a second removal does nothing
    thing stranger;
    l.remove(&stranger);
    EXPECT_EQ(ids(l), (std::vector<int>{1, 3}));
    EXPECT_EQ(l.size(), 2u);
    EXPECT_EQ(b->id, 2); // a removed object stays valid for whoever holds it
}

TEST(ObjectList, PassStaysSoundWhateverItsBodyDoes) {
    // Each row: what the body does when visiting a given id, and the ids that
    // the pass must visit, then the list that must remain.
    struct row {
        const char* what;
        std::vector<int> visited;
        std::vector<int> after;
    };
    const row rows[] = {
        {"remove current", {1, 2, 3, 4}, {1, 3, 4}},
        {"remove next", {1, 2, 4}, {1, 2, 4}},
        {"remove current then next", {1, 2, 4}, {1, 4}},
        {"remove next then current", {1, 2, 4}, {1, 4}},
        {"remove next two", {1, 2}, {1, 2}},
        {"remove earlier", {1, 2, 3, 4}, {2, 3, 4}},
        {"append mid-pass", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"append at last", {1, 2, 3, 4}, {1, 2, 3, 4, 5}},
        {"remove rest then append", {1, 2}, {1, 2, 5}},
        {"empty", {1, 2}, {}},
        {"empty then append", {1, 2}, {5}},
    };
    for (const auto& r : rows) {
        list l;
        std::vector<std::shared_ptr<thing>> t;
        for (int i = 1; i <= 4; ++i)
            t.push_back(add(l, i));
        const std::string what = r.what;
        auto seen = visit(l, [&](thing& cur) {
            if (what == "remove current" && cur.id == 2) l.remove(&cur);
            if (what == "remove next" && cur.id == 2) l.remove(t[2].get());
            if (what == "remove current then next" && cur.id == 2) {
                l.remove(&cur);
                l.remove(t[2].get());
            }
            if (what == "remove next then current" && cur.id == 2) {
                l.remove(t[2].get());
                l.remove(&cur);
            }
            if (what == "remove next two" && cur.id == 2) {
                l.remove(t[2].get());
                l.remove(t[3].get());
            }
            if (what == "remove earlier" && cur.id == 3) l.remove(t[0].get());
            if (what == "append mid-pass" && cur.id == 2) add(l, 5);
            if (what == "append at last" && cur.id == 4) add(l, 5);
            if (what == "remove rest then append" && cur.id == 2) {
                l.remove(t[2].get());
                l.remove(t[3].get());
                add(l, 5);
            }
            if (what == "empty" && cur.id == 2) l.clear();
            if (what == "empty then append" && cur.id == 2) {
                l.clear();
                add(l, 5);
            }
        });
        EXPECT_EQ(seen, r.visited) << r.what;
        EXPECT_EQ(ids(l), r.after) << r.what;
        EXPECT_EQ(l.size(), r.after.size()) << r.what;
    }
}

TEST(ObjectList, PassesOverOtherListsAndNestedPassesDoNotInterfere) {
    list a, b;
    auto a1 = add(a, 1), a2 = add(a, 2);
    auto b1 = add(b, 10), b2 = add(b, 20);
    std::vector<int> seen;
    a.pass([&](const std::shared_ptr<thing>& t) {
        seen.push_back(t->id);
        // An inner pass over another list that removes from both.
        b.pass([&](const std::shared_ptr<thing>& u) {
            seen.push_back(u->id);
            if (u->id == 10) b.remove(u.get());
        });
        a.remove(t.get());
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20, 2, 20}));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(ids(b), (std::vector<int>{20}));
}

TEST(ObjectList, RemovedObjectsLiveExactlyAsLongAsSomethingRefersToThem) {
    const std::size_t before = objects::live<thing>();
    std::weak_ptr<thing> w1, w2, w3;
    {
        list l;
        {
            auto p = add(l, 1), q = add(l, 2), r = add(l, 3);
            p->other = q;
            q->other = p; // a cycle
            r->other = q; // a live object still refers to q
            w1 = p;
            w2 = q;
            w3 = r;
            l.remove(p.get());
            l.remove(q.get());
        }
        // q is still reachable from r, which is in the list; q itself let go of
        // p when it left, so p is gone at once.
        ASSERT_FALSE(w2.expired());
        EXPECT_EQ(w2.lock()->id, 2);
        EXPECT_TRUE(w1.expired());
        EXPECT_EQ(objects::live<thing>(), before + 2);
        l.remove(w3.lock().get());
        EXPECT_TRUE(w2.expired());
        EXPECT_TRUE(w3.expired());
    }
    EXPECT_EQ(objects::live<thing>(), before);
}

TEST(ObjectList, ManyGamesWorthOfChurnDoNotGrow) {
    const std::size_t before = objects::live_objects();
    list l;
    for (int round = 0; round < 200; ++round) {
        std::shared_ptr<thing> prev;
        for (int i = 0; i < 20; ++i) {
            auto t = add(l, i);
            if (prev) {
                t->other = prev;
                prev->other = t;
            }
            prev = t;
        }
        prev.reset();
        // Half the rounds remove one by one from inside a pass, half empty the list.
        if (round % 2) {
            l.pass([&](const std::shared_ptr<thing>& t) { l.remove(t.get()); });
        } else {
            l.clear();
        }
        EXPECT_EQ(objects::live_objects(), before) << "round " << round;
    }
}

} // namespace

namespace {

// A type that notes its entry, as glyphs do.
struct noted {
    int id = 0;
    mutable const void* entry = nullptr;
    const void*& list_entry() const { return entry; }
};
static_assert(objects::notes_entry<noted>);
using noted_list = object_list<noted>;

std::vector<int> noted_ids(const noted_list& l) {
    std::vector<int> out;
    l.for_each([&](const std::shared_ptr<noted>& t) { out.push_back(t->id); });
    return out;
}

// Taken out through its note from anywhere in the list, the same as by a
// search: once, from the list asked and no other (an object in two lists
// has a note for one of them only), before a pass reaches it or while the
// pass stands on it, and noted afresh when it comes back.
TEST(ObjectList, AnEntryNotedByItsObjectIsRemovedAsOneFoundBySearch) {
    noted_list a, b;
    std::vector<std::shared_ptr<noted>> made;
    for (int i = 0; i < 6; ++i) {
        made.push_back(objects::make<noted>());
        made.back()->id = i;
        a.append(made.back());
    }
    b.append(made[2]); // now noted for b
    b.append(made[4]);
    a.remove(made[2].get()); // found by search in a
    EXPECT_EQ(noted_ids(a), (std::vector<int>{0, 1, 3, 4, 5}));
    EXPECT_EQ(noted_ids(b), (std::vector<int>{2, 4}));
    b.remove(made[2].get());
    b.remove(made[2].get()); // twice: nothing more
    EXPECT_EQ(noted_ids(b), (std::vector<int>{4}));
    EXPECT_EQ(made[2]->entry, nullptr);
    a.remove(made[4].get()); // its note is b's: a searches
    EXPECT_EQ(noted_ids(a), (std::vector<int>{0, 1, 3, 5}));
    EXPECT_EQ(noted_ids(b), (std::vector<int>{4}));

    // In a pass: the entry ahead goes through its note and is never visited;
    // the one visited removes itself; one removed comes back at the end.
    std::vector<int> seen;
    bool back = false;
    a.pass([&](const std::shared_ptr<noted>& t) {
        seen.push_back(t->id);
        if (t->id == 1) a.remove(made[3].get());
        if (t->id == 5) a.remove(t.get());
        if (t->id == 0 && !back) {
            a.remove(t.get());
            a.append(made[0]);
            back = true;
        }
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 5, 0}));
    EXPECT_EQ(noted_ids(a), (std::vector<int>{1, 0}));
    a.remove(made[0].get());
    a.remove(made[1].get());
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.size(), 1u);
    b.clear();
    for (const auto& m : made)
        EXPECT_EQ(m->entry, nullptr) << m->id;
}

} // namespace

namespace {

// A type made side by side, as glyphs are.
struct packed {
    static constexpr bool side_by_side = true;
    int id = 0;
    std::string name; // something to free, and to see still whole
};
static_assert(objects::side_by_side<packed>);
static_assert(!objects::side_by_side<thing>);
using packed_list = object_list<packed>;

std::shared_ptr<packed> add_packed(packed_list& l, int id) {
    auto p = objects::make<packed>();
    p->id = id;
    p->name = "packed object number " + std::to_string(id); // longer than a short string
    l.append(p);
    return p;
}

std::vector<int> packed_ids(const packed_list& l) {
    std::vector<int> out;
    l.for_each([&](const std::shared_ptr<packed>& p) { out.push_back(p->id); });
    return out;
}

// Made one after another they lie one after another, more of them than one
// run of blocks holds; they live exactly as long as something refers to them
// and keep their fields meanwhile; the list behaves as any other in a pass;
// and the memory of those let go is what the next ones are made in.
TEST(ObjectList, ObjectsMadeSideBySideLieInTheOrderMadeAndComeBackToBeMadeAgain) {
    const std::size_t before = objects::live<packed>();
    std::vector<const packed*> first;
    {
        packed_list l;
        for (int i = 0; i < 600; ++i)
            first.push_back(add_packed(l, i).get());
        EXPECT_EQ(objects::live<packed>(), before + 600);
        // The same step from each to the next within a run.
        const auto step =
            reinterpret_cast<std::uintptr_t>(first[1]) - reinterpret_cast<std::uintptr_t>(first[0]);
        EXPECT_GE(step, sizeof(packed));
        EXPECT_LT(step, 2 * sizeof(packed) + 64);
        int apart = 0;
        for (std::size_t i = 1; i < first.size(); ++i)
            apart += reinterpret_cast<std::uintptr_t>(first[i]) -
                         reinterpret_cast<std::uintptr_t>(first[i - 1]) !=
                     step;
        EXPECT_LE(apart, 3) << "600 objects in runs of 256";

        // One kept from outside outlives its removal; one removed ahead of the
        // pass is not visited; one appended during the pass is.
        std::shared_ptr<packed> kept;
        l.pass([&](const std::shared_ptr<packed>& p) {
            if (p->id == 10) {
                kept = p;
                l.remove(p.get());
            }
            if (p->id == 11) l.remove(first[12]);
            if (p->id == 599) first.push_back(add_packed(l, 600).get());
            if (p->id % 2 == 1 && p->id > 20 && p->id < 600) l.remove(p.get());
        });
        const std::vector<int> ids = packed_ids(l);
        EXPECT_EQ(ids.size(), 600u - 2 - 289);
        EXPECT_EQ(ids.back(), 600);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 12), 0);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->name, "packed object number 10");
        EXPECT_EQ(objects::live<packed>(), before + ids.size() + 1);
        kept.reset();
        EXPECT_EQ(objects::live<packed>(), before + ids.size());
    }
    EXPECT_EQ(objects::live<packed>(), before);

    // Made again after the first were let go: in their memory, none elsewhere.
    packed_list again;
    std::vector<std::shared_ptr<packed>> made;
    for (int i = 0; i < 600; ++i) {
        made.push_back(add_packed(again, i));
        EXPECT_NE(std::find(first.begin(), first.end(), made.back().get()), first.end()) << i;
    }
    EXPECT_EQ(made[123]->name, "packed object number 123");
}

} // namespace
