#pragma once
// The list every game object type keeps its live objects in.
//
// A circular doubly linked list with a sentinel. A pass hands out the entries
// from first to last and stays sound whatever its body does meanwhile: the
// cursor steps to the successor at the moment it hands out an entry, and a
// removed node keeps its forward link (its back link cleared to mark it), so
// a pass standing on it walks on to the next entry still in the list. Nodes
// removed while a pass is under way, with their objects, are kept until the
// outermost pass ends: the pass walks plain pointers, with no reference
// counted per entry (in a program with threads each count is an atomic
// operation, several per object per frame). That gives:
//  - removing the entry being visited is safe;
//  - an entry removed before the pass reached it is never visited;
//  - an entry appended while the pass still has entries left to visit is
//    visited by it; once the pass has handed out the last entry it ends;
//  - emptying the list ends the pass once the current body returns.
//
// Objects are shared: a removed object stays valid for whoever still refers to
// it, with its last field values. References between objects are shared
// pointers, and the only objects that refer to objects of their own kind are
// ships (a pilot's `enemy`). A ship out of its list is never updated again, so
// nothing can read where it was heading; it drops those references the moment
// it leaves (its `left_list`), and no cycle can outlive the lists. Memory is
// therefore freed exactly when the last reference goes, with no collector.
#include <concepts>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace objects {

// A type that lets go of something when it leaves its list says so here.
template <class T>
concept leaves_list = requires(T& t) {
    t.left_list();
};

// A type whose objects are taken out of their list by others, at random
// places in a long list (a collected glyph), keeps a note of its entry there:
// removing it needs no walk to find it. The note is the list's to write; a
// copy of an object starts without one.
template <class T>
concept notes_entry = requires(const T& t) {
    { t.list_entry() } -> std::same_as<const void*&>;
};

// A type whose objects are many and are all walked every frame (the glyphs,
// thousands of them, passed over by their update and again by the radar) has
// them made side by side in memory, with their list entries side by side
// too: a walk over them reads memory in the order it lies instead of a line
// of its own for each object, wherever it was made among everything else.
template <class T>
concept side_by_side = T::side_by_side;

namespace detail {
// Blocks of one size and alignment, handed out from runs of them made 256
// at a time and taken back to be handed out again, the last one given back
// first. Never destroyed: objects can still be let go after static
// destruction has begun (a list emptied at exit), and the runs are kept for
// the life of the program (as the objects come back for each new game).
template <std::size_t Size, std::size_t Align> class blocks {
  public:
    static blocks& of_this_size() {
        static blocks& b = *new blocks;
        return b;
    }
    void* take() {
        if (!free_) refill();
        free_block* b = free_;
        free_ = b->next;
        return b;
    }
    void give_back(void* p) {
        auto* b = static_cast<free_block*>(p);
        b->next = free_;
        free_ = b;
    }

  private:
    union free_block {
        free_block* next;
        alignas(Align) unsigned char bytes[Size];
    };
    static constexpr std::size_t run = 256;
    void refill() {
        auto* r = static_cast<free_block*>(
            ::operator new (run * sizeof(free_block), std::align_val_t{alignof(free_block)}));
        // Linked so that the run is handed out from its start.
        for (std::size_t i = run; i-- > 0;) {
            r[i].next = free_;
            free_ = &r[i];
        }
    }
    free_block* free_ = nullptr;
};

// The allocator that makes side_by_side objects (and their list entries) from
// blocks: what allocate_shared needs of it, one object at a time.
template <class U> struct block_allocator {
    using value_type = U;
    block_allocator() = default;
    template <class V> block_allocator(const block_allocator<V>&) {}
    U* allocate(std::size_t n) {
        if (n != 1) return std::allocator<U>{}.allocate(n);
        return static_cast<U*>(blocks<sizeof(U), alignof(U)>::of_this_size().take());
    }
    void deallocate(U* p, std::size_t n) {
        if (n != 1) return std::allocator<U>{}.deallocate(p, n);
        blocks<sizeof(U), alignof(U)>::of_this_size().give_back(p);
    }
    template <class V> bool operator==(const block_allocator<V>&) const { return true; }
};

// Made with make_shared, or side by side (see side_by_side).
template <class T, class U, class... Args> std::shared_ptr<U> make_for(Args&&... args) {
    if constexpr (side_by_side<T>)
        return std::allocate_shared<U>(block_allocator<U>{}, std::forward<Args>(args)...);
    else
        return std::make_shared<U>(std::forward<Args>(args)...);
}

// Objects alive right now, per type and over every type.
template <class T> inline std::size_t live_of_type = 0;
inline std::size_t live_total = 0;
// Objects made so far, over every type.
inline std::size_t made_total = 0;

// The object as make() builds it: counted from construction to destruction, so
// the count is exact whoever drops the last reference.
template <class T> struct counted final : T {
    template <class... Args> explicit counted(Args&&... args) : T(std::forward<Args>(args)...) {
        ++live_of_type<T>;
        ++live_total;
        ++made_total;
    }
    ~counted() {
        --live_of_type<T>;
        --live_total;
    }
    counted(const counted&) = delete;
    counted& operator=(const counted&) = delete;
};
} // namespace detail

// Makes a game object.
template <class T, class... Args> std::shared_ptr<T> make(Args&&... args) {
    return detail::make_for<T, detail::counted<T>>(std::forward<Args>(args)...);
}

// Objects made by make() and not yet freed: of one type, and over every type.
template <class T> std::size_t live() {
    return detail::live_of_type<T>;
}
inline std::size_t live_objects() {
    return detail::live_total;
}
// Objects made by make() so far (the benchmark counts what a frame creates).
inline std::size_t made_objects() {
    return detail::made_total;
}

template <class T> class object_list {
  public:
    using ptr = std::shared_ptr<T>;

    object_list() : head_(std::make_shared<node>()) {
        head_->next = head_;
        head_->prev = head_.get();
    }
    ~object_list() {
        clear();
        head_->next.reset(); // the sentinel pointed at itself
    }
    object_list(const object_list&) = delete;
    object_list& operator=(const object_list&) = delete;

    // Appends at the end: lists keep creation order.
    void append(ptr value) {
        auto n = detail::make_for<T, node>();
        n->value = std::move(value);
        n->list = this;
        if constexpr (notes_entry<T>) n->value->list_entry() = n.get();
        node* last = head_->prev;
        n->prev = last;
        n->next = head_;
        head_->prev = n.get();
        last->next = std::move(n);
        ++size_;
    }

    // Removes by identity; removing an object that is not in the list does nothing.
    void remove(const T* value) {
        if (!value) return;
        if (visiting_ && visiting_->value.get() == value) {
            unlink(visiting_);
            return;
        }
        if constexpr (notes_entry<T>) {
            // The note is trusted only for an entry of this very list, still
            // in it and still holding this object. (A note always names a
            // node not yet freed: it is cleared as that node is unlinked.)
            if (const void* noted = value->list_entry()) {
                node* entry = static_cast<node*>(const_cast<void*>(noted));
                if (entry->list == this && entry->prev && entry->value.get() == value) {
                    unlink(entry);
                    return;
                }
            }
        }
        for (node* n = head_->next.get(); n != head_.get(); n = n->next.get())
            if (n->value.get() == value) {
                unlink(n);
                return;
            }
    }

    // Takes the entries out one at a time from the front.
    void clear() {
        while (head_->next != head_)
            unlink(head_->next.get());
    }

    // Calls body(ptr) for each entry, from first to last (see the top of the file).
    // The body is handed the entry's own pointer, which stays as it is until
    // the pass ends even if the entry is removed meanwhile.
    template <class F> void pass(F&& body) {
        passing_guard passing(*this);
        node* cur = head_->next.get();
        while (cur != head_.get()) {
            if (!cur->prev) { // removed before the pass reached it
                cur = cur->next.get();
                continue;
            }
            node* next = cur->next.get();
            // The entries ahead are fetched from memory while this one is
            // visited: each lies in memory of its own, wherever it was made.
            __builtin_prefetch(next->next.get());
            __builtin_prefetch(next->value.get());
            visiting_guard guard(*this, cur);
            body(std::as_const(cur->value));
            cur = next;
        }
    }

    // Read-only walk over the live entries; the body must not change the list.
    template <class F> void for_each(F&& body) const {
        for (node* n = head_->next.get(); n != head_.get(); n = n->next.get())
            body(n->value);
    }

    bool contains(const T* value) const {
        for (node* n = head_->next.get(); n != head_.get(); n = n->next.get())
            if (n->value.get() == value) return true;
        return false;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ptr front() const { return empty() ? nullptr : head_->next->value; }
    // The entry at a position, counted from the front (tests and tools).
    ptr at(std::size_t i) const {
        for (node* n = head_->next.get(); n != head_.get(); n = n->next.get())
            if (i-- == 0) return n->value;
        return nullptr;
    }

  private:
    struct node {
        ptr value;
        std::shared_ptr<node> next;
        node* prev = nullptr;
        const object_list* list = nullptr; // the list it was made for
    };

    // Passes under way over this list; the nodes removed meanwhile.
    struct passing_guard {
        object_list& list;
        explicit passing_guard(object_list& l) : list(l) { ++l.passes_; }
        ~passing_guard() {
            if (--list.passes_ == 0) list.kept_.clear();
        }
        passing_guard(const passing_guard&) = delete;
        passing_guard& operator=(const passing_guard&) = delete;
    };

    struct visiting_guard {
        object_list& list;
        node* saved;
        visiting_guard(object_list& l, node* n) : list(l), saved(l.visiting_) { l.visiting_ = n; }
        ~visiting_guard() { list.visiting_ = saved; }
        visiting_guard(const visiting_guard&) = delete;
        visiting_guard& operator=(const visiting_guard&) = delete;
    };

    void unlink(node* n) {
        std::shared_ptr<node> keep = n->prev->next; // the link that owns n
        n->prev->next = n->next;
        n->next->prev = n->prev;
        n->prev = nullptr; // marked removed; its forward link stays for a pass on it
        if (visiting_ == n) visiting_ = nullptr;
        --size_;
        if constexpr (notes_entry<T>)
            if (n->value->list_entry() == n) n->value->list_entry() = nullptr;
        if (passes_ > 0) {
            // A pass may stand on the node, or be handing its object to a body.
            if constexpr (leaves_list<T>) n->value->left_list();
            kept_.push_back(std::move(keep));
            return;
        }
        ptr gone = std::move(n->value);
        if constexpr (leaves_list<T>) gone->left_list();
    }

    std::shared_ptr<node> head_;
    node* visiting_ = nullptr;
    std::size_t size_ = 0;
    int passes_ = 0;
    std::vector<std::shared_ptr<node>> kept_;
};

} // namespace objects

using objects::object_list;
