#pragma once
// The list every game object type keeps its live objects in.
//
// A circular doubly linked list with a sentinel. A pass hands out the entries
// from first to last and stays sound whatever its body does meanwhile: the
// cursor steps to the successor at the moment it hands out an entry, and a
// removed node keeps its forward link (with its value blanked), so a pass
// standing on it walks on to the next entry still in the list. That gives:
//  - removing the entry being visited is safe;
//  - an entry removed before the pass reached it is never visited;
//  - an entry appended while the pass still has entries left to visit is
//    visited by it; once the pass has handed out the last entry it ends;
//  - emptying the list ends the pass once the current body returns.
//
// Objects are shared: a removed object stays valid for whoever still refers to
// it. Objects refer to one another with shared pointers, so removed objects can
// form cycles (two ships chasing each other); objects::collect() frees those.
#include <cstddef>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace objects {

class marker;

// Type-erased view of one object type's bookkeeping, for collect().
class registry_base {
  public:
    virtual void mark_roots(marker& m) = 0;
    virtual void sweep(const marker& m) = 0;
    virtual std::size_t tracked() const = 0;

  protected:
    registry_base();
    ~registry_base();
};

// A type whose objects refer to other objects lists those references here.
template <class T>
concept has_refs = requires(T& t) {
    t.for_each_ref([](auto&) {});
};

class marker {
  public:
    template <class U> void mark(const std::shared_ptr<U>& p) {
        if (!p || !seen_.insert(static_cast<const void*>(p.get())).second) return;
        if constexpr (has_refs<U>) p->for_each_ref([this](auto& ref) { mark(ref); });
    }
    bool marked(const void* p) const { return seen_.count(p) != 0; }

  private:
    std::unordered_set<const void*> seen_;
};

template <class T> class object_list;

template <class T> class registry final : public registry_base {
  public:
    static registry& get() {
        static registry r;
        return r;
    }
    void track(const std::shared_ptr<T>& p) { made_.push_back(p); }
    void add_root(object_list<T>* l) { lists_.push_back(l); }
    void drop_root(object_list<T>* l) { std::erase(lists_, l); }

    void mark_roots(marker& m) override {
        for (auto* l : lists_)
            l->for_each([&m](const std::shared_ptr<T>& p) { m.mark(p); });
    }
    void sweep(const marker& m) override {
        // Out of every list and out of reach of every live object: such objects
        // drop their references, so that cycles among them come apart.
        if constexpr (has_refs<T>)
            for (const auto& w : made_)
                if (auto p = w.lock(); p && !m.marked(p.get()))
                    p->for_each_ref([](auto& ref) { ref.reset(); });
        std::erase_if(made_, [](const std::weak_ptr<T>& w) { return w.expired(); });
    }
    std::size_t tracked() const override { return made_.size(); }

  private:
    std::vector<std::weak_ptr<T>> made_;
    std::vector<object_list<T>*> lists_;
};

// Makes a game object. Every object is made here so that collect() knows it.
template <class T, class... Args> std::shared_ptr<T> make(Args&&... args) {
    auto p = std::make_shared<T>(std::forward<Args>(args)...);
    registry<T>::get().track(p);
    return p;
}

// Frees removed objects that only removed objects still refer to. Call it only
// between frames, when nothing but the lists and the objects themselves hold
// objects (a pass's cursor or a local reference would not count as a holder).
void collect();

// Objects made and not yet freed, over every type (diagnostics and tests).
std::size_t tracked_objects();

template <class T> class object_list {
  public:
    using ptr = std::shared_ptr<T>;

    object_list() : head_(std::make_shared<node>()) {
        head_->next = head_;
        head_->prev = head_.get();
        registry<T>::get().add_root(this);
    }
    ~object_list() {
        registry<T>::get().drop_root(this);
        clear();
        head_->next.reset(); // the sentinel pointed at itself
    }
    object_list(const object_list&) = delete;
    object_list& operator=(const object_list&) = delete;

    // Appends at the end: lists keep creation order.
    void append(ptr value) {
        auto n = std::make_shared<node>();
        n->value = std::move(value);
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
    template <class F> void pass(F&& body) {
        std::shared_ptr<node> cur = head_->next;
        while (cur != head_) {
            if (!cur->value) { // removed before the pass reached it
                cur = cur->next;
                continue;
            }
            std::shared_ptr<node> next = cur->next;
            ptr value = cur->value;
            visiting_guard guard(*this, cur.get());
            body(value);
            cur = std::move(next);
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
        n->prev = nullptr;
        n->value.reset(); // blanked; its forward link stays for a pass standing on it
        if (visiting_ == n) visiting_ = nullptr;
        --size_;
    }

    std::shared_ptr<node> head_;
    node* visiting_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace objects

using objects::object_list;
